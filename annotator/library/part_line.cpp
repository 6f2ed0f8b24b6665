/*
 * Writes and parses the line that heads a part of a library, and computes the fingerprints it
 * carries. takePartLine() looks for the mark, has readPartLine() check the fields in their fixed
 * order, then hashes the remaining text and compares it with the fingerprint in the line. Texts in
 * memory and files on disk go through the same hash, so their fingerprints can be compared.
 */
#include "library/part_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "library/line_excerpt.h"

namespace velmora {

namespace {

// Quoted in error messages only; a change of the form must also be made in partLineText() and
// readPartLine().
constexpr std::string_view kForm =
    "#velmora-part <part>/<parts> first=<record> records=<count> total=<count> "
    "lines-before=<lines> library=<16 hexadecimal digits> text=<16 hexadecimal digits>";

// 1 to 18 decimal digits: no sign, no blank, no overflow.
bool readCount(std::string_view text, int64_t& value) {
  // 18 digits stay below 10^18, inside int64_t, so from_chars below cannot fail and its result is
  // left unchecked.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}


// Two blanks in a row, or one at the end, give an empty field, which makes the field count in
// readPartLine() wrong.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (true) {
    const size_t blank = line.find(' ', at);
    out.push_back(line.substr(at, blank == std::string_view::npos ? blank : blank - at));
    if (blank == std::string_view::npos) return out;
    at = blank + 1;
  }
}

std::string malformed(std::string_view reason) {
  return "begins with a malformed part line (" + std::string(reason) + "); velmora-split writes \"" +
         std::string(kForm) + "\"";
}

}  // namespace

std::string partLineText(const PartLine& part) {
  return std::string(kPartLineMark) + " " + std::to_string(part.index) + "/" +
         std::to_string(part.count) + " first=" + std::to_string(part.first_record) +
         " records=" + std::to_string(part.records) + " total=" +
         std::to_string(part.total_records) + " lines-before=" +
         std::to_string(part.lines_before) + " library=" + part.library + " text=" + part.text;
}

// Fills part as it goes, so after false it may hold some of the new values.
bool readPartLine(std::string_view line, PartLine& part, std::string& error) {
  const std::vector<std::string_view> f = fields(line);
  if (f.size() != 8 || f[0] != kPartLineMark) {
    error = malformed("\"" + lineExcerpt(line) + "\" is not 8 fields apart by single blanks");
    return false;
  }
  const size_t slash = f[1].find('/');
  if (slash == std::string_view::npos || !readCount(f[1].substr(0, slash), part.index) ||
      !readCount(f[1].substr(slash + 1), part.count) || part.index < 1 ||
      part.index > part.count) {
    error = malformed("\"" + lineExcerpt(f[1]) + "\" is no <part>/<parts> with 1 <= part <= parts");
    return false;
  }
  const std::string_view keys[] = {"first=", "records=", "total=", "lines-before="};
  int64_t* values[] = {&part.first_record, &part.records, &part.total_records, &part.lines_before};
  for (size_t i = 0; i < 4; ++i) {
    const std::string_view field = f[i + 2];
    if (field.substr(0, keys[i].size()) != keys[i] ||
        !readCount(field.substr(keys[i].size()), *values[i])) {
      error = malformed("\"" + lineExcerpt(field) + "\" where " + std::string(keys[i]) +
                        "<number> belongs");
      return false;
    }
  }
  // Both terms have at most 18 digits, so the sum cannot overflow. With total=100 and first=90,
  // records=10 passes and records=11 is refused.
  if (part.first_record + part.records > part.total_records) {
    error = malformed("its records end after the library's total");
    return false;
  }
  if (f[6].substr(0, 8) != "library=" || !isFingerprint(f[6].substr(8))) {
    error = malformed("\"" + lineExcerpt(f[6]) + "\" where library=<16 hexadecimal digits> belongs");
    return false;
  }
  part.library = std::string(f[6].substr(8));
  if (f[7].substr(0, 5) != "text=" || !isFingerprint(f[7].substr(5))) {
    error = malformed("\"" + lineExcerpt(f[7]) + "\" where text=<16 hexadecimal digits> belongs");
    return false;
  }
  part.text = std::string(f[7].substr(5));
  return true;
}

bool takePartLine(std::string_view& text, std::optional<PartLine>& part, std::string& error) {
  part.reset();
  const size_t feed = text.find('\n');
  std::string_view line = text.substr(0, feed);
  if (line.substr(0, kPartLineMark.size()) != kPartLineMark) return true;
  const std::string_view after = line.substr(kPartLineMark.size());
  // A longer word such as "#velmora-partial" is ordinary text; the mark alone, or before a blank,
  // tab or carriage return, must parse as a part line.
  if (!after.empty() && after[0] != ' ' && after[0] != '\t' && after[0] != '\r') return true;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  PartLine read;
  if (!readPartLine(line, read, error)) return false;
  // The line goes before hashing, since text= covers only what follows it. After a mismatch text
  // has already lost the line, while part stays empty.
  text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  const std::string found = libraryFingerprint(text);
  if (found != read.text) {
    error = "is not the part velmora-split wrote: its text's fingerprint is " + found +
            ", its part line names text=" + read.text +
            " (records changed, moved or cut after the split); split the library again";
    return false;
  }
  part = std::move(read);
  return true;
}

namespace {

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ULL;

// Takes the hash so far, so that a text hashed in chunks gives the same value as in one go. The
// unsigned char keeps bytes from 0x80 up from being sign-extended.
uint64_t fnv1a(std::string_view text, uint64_t hash) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string hexDigits(uint64_t hash) {
  char digits[17];
  // Fills from the last digit back and keeps leading zeros: 0x2a gives fourteen zeros, then 2a.
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xf];
  digits[16] = '\0';
  return digits;
}

}  // namespace

// Capitals are refused: hexDigits() writes small letters, and fingerprints are compared as text.
bool isFingerprint(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string libraryFingerprint(std::string_view text) { return hexDigits(fnv1a(text, kFnvBasis)); }

// An empty file gives the digits of the basis, not the empty string that marks a failure.
std::string fileFingerprint(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  uint64_t hash = kFnvBasis;
  std::vector<char> chunk(size_t{1} << 20);
  bool read_all = true;
  while (true) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_all = false;
    if (n <= 0) break;
    hash = fnv1a(std::string_view(chunk.data(), static_cast<size_t>(n)), hash);
  }
  ::close(fd);
  // A hash of the bytes before a read error would pass for that of a whole file.
  return read_all ? hexDigits(hash) : std::string();
}

}  // namespace velmora
