/*
 * Finds the user's table of modifications by mass and parses it strictly into job.user_mass_mods.
 * loadUserModifications empties the old rows, takes a path from userModificationsPath and hands
 * the opened stream to readUserModifications, which puts each line through the small field checks.
 * The first faulty line ends the reading with a message, so job.console must be set whenever a
 * file is found.
 */
#include "user_modifications.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

#include "text_fields.h"

namespace trascon {

namespace {

bool isBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string trimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool readMass(const std::string& text, double& mass) {
  // The fixed format takes no exponent: "5.7e1" stops at the "e", so ptr falls short of end and
  // the mass is refused, as is one with trailing text or a leading "+". from_chars also accepts
  // "inf" and "nan", which isfinite turns away.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, mass, std::chars_format::fixed);
  return ec == std::errc() && ptr == end && std::isfinite(mass);
}

bool readResidues(const std::string& text, MassModification& row) {
  // Tested before the letter loop, which would refuse the "-" and the small letters. Residues stay
  // unset for a terminus.
  if (text == "N-term" || text == "C-term") {
    row.site = text == "N-term" ? ModSite::NTerm : ModSite::CTerm;
    return true;
  }
  for (char c : text)
    if (c < 'A' || c > 'Z') return false;
  row.site = ModSite::Residue;
  row.residues = text;
  // An empty text passes the loop untouched and is refused here.
  return !text.empty();
}

// The annotator reads a name up to the next "," or ")" and takes "G:" for a glycan; a blank or
// "/" would end or split the Name line's modification text.
bool usableName(const std::string& name) {
  return !name.empty() && !startsWith(name, "G:") && name.find_first_of(",()/ \t") == std::string::npos;
}

}  // namespace

bool readUserModifications(std::istream& in, const std::string& path, std::vector<MassModification>& rows,
                           std::ostream& console) {
  long long line_number = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The blank test must come first: on a blank line find_first_not_of gives npos, which is no
    // valid index.
    if (isBlankLine(line) || line[line.find_first_not_of(" \t")] == '#') continue;
    std::vector<std::string> fields = splitText(line, '\t');
    for (std::string& field : fields) field = trimBlanks(field);
    MassModification row;
    const char* fault = nullptr;
    // The field count is checked first because the later tests index fields 0 to 2. A row such as
    // "79.966331", "STY", "Phospho" passes them all.
    if (fields.size() < 3)
      fault = "expected a mass, a tab, the residues, a tab and a name";
    else if (!readMass(fields[0], row.mass))
      fault = "the mass is not a number";
    else if (!readResidues(fields[1], row))
      fault = "the residues are not one-letter codes, N-term or C-term";
    else if (!usableName(fields[2]))
      fault = "the name is empty, begins with G: or holds a blank, a tab, \",\", \"(\", \")\" or \"/\"";
    if (fault != nullptr) {
      console << path << " line " << line_number << ": " << fault << " (" << line << ").\n";
      // Rows read before the faulty line stay in the vector, so callers must go by the result.
      return false;
    }
    row.name = fields[2];
    rows.push_back(std::move(row));
  }
  return true;
}

std::string userModificationsPath(const ConverterJob& job) {
  struct stat entry {};
  // lstat does not follow links, so a dangling link counts as present and then fails to open,
  // instead of letting the installed file take over.
  if (::lstat(kUserModsFile, &entry) == 0) return kUserModsFile;
  if (job.data_directory.empty()) return {};
  const std::string installed = job.data_directory + "/" + kUserModsFile;
  return ::lstat(installed.c_str(), &entry) == 0 ? installed : std::string();
}

int loadUserModifications(ConverterJob& job) {
  job.user_mass_mods.clear();
  const std::string path = userModificationsPath(job);
  if (path.empty()) return 1;
  // One that is there and cannot be read stops the run: another in its place would leave the
  // lab's rows out unsaid.
  errno = 0;
  std::ifstream in(path);
  // Opening a directory can succeed, with the error showing only on the first read; peek forces
  // that read. An empty file merely reaches its end and gives no rows.
  if (in.is_open()) in.peek();
  if (!in.is_open() || in.bad()) {
    *job.console << path << " can not be read (" << std::strerror(errno != 0 ? errno : EIO) << ").\n";
    return 0;
  }
  if (!readUserModifications(in, path, job.user_mass_mods, *job.console)) return 0;
  if (!job.user_mass_mods.empty())
    *job.console << "Modifications by mass from " << path << " (" << job.user_mass_mods.size()
                 << (job.user_mass_mods.size() == 1 ? " row" : " rows") << ") are tried before the built-in table.\n";
  return 1;
}

}  // namespace trascon
