#include "table_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "column_map.h"
#include "line_reader.h"
#include "reread_input.h"
#include "text_fields.h"

namespace trascon {

namespace {

// The columns an engine's table cannot do without; a name ending in "(" is a prefix.
struct EngineColumns {
  const char* keyword;
  const char* article;
  std::vector<std::string_view> names;
};

const EngineColumns kMSFragger = {"MSFragger", "an", {"Spectrum", "Peptide", "Charge"}};
const EngineColumns kPGlyco = {"pGlyco", "a", {"GlySpec", "Peptide", "Charge", "Glycan("}};

bool hasColumn(const std::vector<std::string>& header, std::string_view name) {
  for (const std::string& cell : header)
    if (name.back() == '(' ? cell.starts_with(name) : cell == name) return true;
  return false;
}

std::vector<std::string_view> missingColumns(const std::vector<std::string>& header, const EngineColumns& engine) {
  std::vector<std::string_view> missing;
  for (std::string_view name : engine.names)
    if (!hasColumn(header, name)) missing.push_back(name);
  return missing;
}

std::string columnList(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
    if (names[i].back() == '(') text += "...)";
  }
  return text;
}

// What the first bytes say the file is when it is no text of single bytes: empty when it is.
std::string notText(std::string_view bytes) {
  if (bytes.starts_with("\x1f\x8b")) return "is gzip-compressed; give it uncompressed";
  // A spreadsheet's "Unicode text": two bytes a character, after their byte-order mark.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return "is UTF-16 text; save the table as UTF-8 text and give that";
  if (bytes.find('\0') != std::string_view::npos) return "is a binary file, not a tab-separated result table";
  return {};
}

// What the first line of a text file says it is when it is no table: empty when it may be one.
std::string notATable(std::string_view first) {
  if (first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);  // a byte-order mark
  const std::size_t text = first.find_first_not_of(" \t");
  if (text != std::string_view::npos) first.remove_prefix(text);
  if (first.starts_with("<")) {
    const char* kind = contains(first, "<mzXML") ? "an mzXML file" : contains(first, "mzML") ? "an mzML file" : nullptr;
    if (kind == nullptr) return "is an XML file, not a tab-separated result table";
    return std::string("is ") + kind +
           " (spectra), not a result table: give the search engine's table, with the spectrum files beside it "
           "or in the folder that --spectra names";
  }
  if (first == "BEGIN IONS" || first.starts_with("MASS=") || first.starts_with("CHARGE=") ||
      first.starts_with("SEARCH=") || first.starts_with("COM="))
    return "is an MGF file (spectra), not a result table: give the search engine's table, with the spectrum "
           "files beside it or in the folder that --spectra names";
  return {};
}

// The first bytes of the file, so that a binary file is known before a line of it is read: it
// may have no line feed for gigabytes.
std::string firstBytes(const std::string& path) {
  std::string bytes(1 << 16, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(have);
  return bytes;
}

}  // namespace

bool checkResultTable(const ConverterJob& job, Engine engine) {
  std::ostream& console = *job.console;
  if (const std::string text = notRereadableText(job.input_path, "the table is", true); !text.empty()) {
    console << text;
    return false;
  }
  struct stat info {};
  if (::stat(job.input_path.c_str(), &info) == 0) {
    // A binary or compressed file is judged from its first bytes.
    if (const std::string kind = notText(firstBytes(job.input_path)); !kind.empty()) {
      console << job.input_path << " " << kind << ".\n";
      return false;
    }
  }
  LineReader table(job.input_path);
  if (!table.isOpen()) {
    console << job.input_path << " can not be opened (" << std::strerror(errno) << ").\n";
    return false;
  }
  std::string first;
  if (!table.next(first)) {
    if (!table.reachedEnd())
      console << job.input_path << " could not be read (" << table.readError() << "); the conversion stopped.\n";
    else
      console << job.input_path << " is empty: a result table begins with its header line.\n";
    return false;
  }
  // The first line may be the whole file: only its beginning is looked at. An XML file names
  // its kind in one of the lines after its declaration.
  std::string opening = first.substr(0, 1 << 16);
  if (opening.find_first_not_of(" \t\xEF\xBB\xBF") != std::string::npos &&
      opening[opening.find_first_not_of(" \t\xEF\xBB\xBF")] == '<') {
    std::string more;
    for (int line = 0; line < 8 && opening.size() < (1 << 16) && table.next(more); ++line)
      opening += " " + more.substr(0, 1 << 12);
  }
  if (const std::string what = notATable(opening); !what.empty()) {
    console << job.input_path << " " << what << ".\n";
    return false;
  }
  const std::vector<std::string> header = headerCells(first);
  const EngineColumns& wanted = engine == Engine::PGlyco ? kPGlyco : kMSFragger;
  const EngineColumns& other = engine == Engine::PGlyco ? kMSFragger : kPGlyco;
  const std::vector<std::string_view> missing = missingColumns(header, wanted);
  if (missing.empty()) return true;
  console << job.input_path << ": its header has no column " << columnList(missing) << " (looked for "
          << columnList(wanted.names) << " of " << wanted.article << " " << wanted.keyword << " table); ";
  if (missingColumns(header, other).empty())
    console << "it looks like " << other.article << " " << other.keyword << " table: give the keyword "
            << other.keyword << ".\n";
  else if (missing.size() == wanted.names.size())
    console << "it looks like no table of MSFragger or pGlyco.\n";
  else
    console << "the table can not be converted.\n";
  return false;
}

}  // namespace trascon
