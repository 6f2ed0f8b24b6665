#include "library/record_fields.h"

#include <cstdint>

#include "library/byte_words.h"
#include "core/numbers.h"

namespace velmora {

bool modsFromComment(std::string_view comment, std::string& mods) {
  const size_t at = comment.find(" Mods=");
  if (at == std::string_view::npos) return false;
  std::string_view value = comment.substr(at + 6);
  const size_t blank = value.find(' ');
  if (blank != std::string_view::npos) value = value.substr(0, blank);
  if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  mods.assign(value);
  return true;
}

namespace {
// Blanks, tabs and carriage returns separate the fields of a peak line.
struct SeparatorTable {
  bool is[256] = {};
  constexpr SeparatorTable() {
    for (char c : {' ', '\t', '\r'}) is[static_cast<unsigned char>(c)] = true;
  }
};
constexpr SeparatorTable kSeparators;
inline bool isSeparator(char c) { return kSeparators.is[static_cast<unsigned char>(c)]; }

// The first separator at or after i, eight bytes at a time: a number's end is found in one or
// two steps instead of a branch per digit.
size_t nextSeparator(std::string_view line, size_t i) {
  if constexpr (kByteWords) {
    for (; i + 8 <= line.size(); i += 8) {
      const uint64_t w = wordAt(line.data() + i);
      const uint64_t marks = bytesEqual(w, ' ') | bytesEqual(w, '\t') | bytesEqual(w, '\r');
      if (marks) return i + firstMarked(marks);
    }
  }
  while (i < line.size() && !isSeparator(line[i])) ++i;
  return i;
}
}  // namespace

std::string_view fromSecondToken(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isSeparator(line[i])) ++i;
  i = nextSeparator(line, i);
  while (i < line.size() && isSeparator(line[i])) ++i;
  return line.substr(i);
}

bool readPlainPeakLine(std::string_view line, PlainPeakLine& peak) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* p = readPlainDecimal(begin, end, peak.mz);
  // The m/z token must end with the number, as the second token begins after a separator.
  if (!p || p == end || !isSeparator(*p)) return false;
  while (p < end && isSeparator(*p)) ++p;
  p = readPlainDecimal(p, end, peak.intensity);
  if (!p) return false;
  peak.rest = static_cast<size_t>(p - begin);
  return true;
}

size_t glancedPeakLineLength(std::string_view text) {
  const auto digit = [](char c) { return static_cast<unsigned char>(c) - unsigned{'0'} < 10; };
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const size_t n = text.size();
  if (n == 0 || !digit(text[0])) return 0;
  size_t i = 1;
  while (i < n && (digit(text[i]) || text[i] == '.')) ++i;
  if (i == n || !blank(text[i])) return 0;
  while (i < n && blank(text[i])) ++i;
  if (i == n || !digit(text[i])) return 0;
  // The rest up to the line feed, eight bytes at a time.
  if constexpr (kByteWords) {
    for (; i + 8 <= n; i += 8) {
      const uint64_t w = wordAt(text.data() + i);
      const uint64_t marks = bytesEqual(w, '\n') | bytesEqual(w, '"') | bytesEqual(w, '\r');
      if (!marks) continue;
      const size_t at = i + firstMarked(marks);
      return text[at] == '\n' ? at + 1 : 0;
    }
  }
  for (; i < n; ++i) {
    if (text[i] == '\n') return i + 1;
    if (text[i] == '"' || text[i] == '\r') return 0;
  }
  return n;  // the last line of the text, without a line feed
}

namespace {
// Whether a decimal number begins the text: optional sign, then a digit, or a point and a digit.
bool startsWithNumber(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  auto digit = [&](size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
  return digit(i) || (i < t.size() && t[i] == '.' && digit(i + 1));
}
}  // namespace

bool peakLineHasTwoNumbers(std::string_view line) {
  // Most lines: a digit, digits and points up to a separator, and a digit after the separators.
  const auto digit = [](char c) { return static_cast<unsigned char>(c) - unsigned{'0'} < 10; };
  size_t i = 0;
  while (i < line.size() && (digit(line[i]) || line[i] == '.')) ++i;
  if (i > 0 && digit(line[0]) && i < line.size() && isSeparator(line[i])) {
    while (i < line.size() && isSeparator(line[i])) ++i;
    if (i < line.size() && digit(line[i])) return true;
  }
  i = 0;
  while (i < line.size() && isSeparator(line[i])) ++i;
  return startsWithNumber(line.substr(i)) && startsWithNumber(fromSecondToken(line));
}

}  // namespace velmora
