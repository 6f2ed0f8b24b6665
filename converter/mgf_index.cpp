#include "mgf_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "column_map.h"
#include "line_reader.h"
#include "text_fields.h"

namespace trascon {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// A decimal number begins the text: optional sign, then a digit, or a point and a digit.
bool startsWithNumber(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i < t.size() && t[i] == '.') ++i;
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

int spectrumColumn(const std::string& header_line, Engine engine) {
  std::vector<std::string> header = splitText(removeChar(header_line, '"'), '\t');
  return resolveColumn(header, engine == Engine::PGlyco ? ColumnNames{"GlySpec"} : ColumnNames{"Spectrum"},
                       0);
}

}  // namespace

std::string mgfDirectory(const std::string& input_path) {
  std::size_t cut = input_path.rfind('\\');
  if (cut == std::string::npos) cut = input_path.rfind('/');
  if (cut == std::string::npos) return {};
  return input_path.substr(0, cut + 1);
}

int collectRawFiles(ConverterJob& job, Engine engine) {
  LineReader reader(job.input_path);
  if (!reader.isOpen()) {
    *job.console << job.input_path << "can not open.\n";
    return 0;
  }
  std::string line;
  reader.next(line);
  const int column = spectrumColumn(line, engine);
  std::set<std::string> names;
  while (reader.next(line)) {
    // Quotes are dropped from both tables, as the row readers do.
    std::vector<std::string> fields = splitText(removeChar(line, '"'), '\t');
    std::string name = fieldAt(fields, static_cast<std::size_t>(column));
    name = name.substr(0, name.find('.'));
    if (!name.empty()) names.insert(name);
  }
  job.raw_file_index.clear();
  int number = 0;
  for (const std::string& name : names) job.raw_file_index[name] = number++;
  return 1;
}

int indexMgfFiles(ConverterJob& job, Engine engine) {
  job.mgf_directory = mgfDirectory(job.input_path);
  if (engine == Engine::PGlyco)
    job.mgf_suffixes = {{0, ".mgf"}, {1, "_HCDFT.mgf"}, {2, "_CIDFT.mgf"}};
  else
    job.mgf_suffixes = {{0, ".mgf"}, {1, "_calibrated.mgf"}};
  job.scan_file.clear();
  job.scan_position.clear();
  job.mgf_files_looked_for.clear();

  for (const auto& [name, raw] : job.raw_file_index) {
    const std::string prefix = "TITLE=" + name + ".";
    for (const auto& [suffix, ending] : job.mgf_suffixes) {
      MgfFileLookup& lookup = job.mgf_files_looked_for.emplace_back();
      lookup.path = job.mgf_directory + name + ending;
      LineReader reader(lookup.path);
      if (!reader.isOpen()) {
        const int error = errno;
        // Anything under the name that cannot be read (a file without read permission, a link to
        // a missing file or a link loop) is an error, never a silent fallback to another file.
        struct stat entry {};
        if (::lstat(lookup.path.c_str(), &entry) != 0) continue;
        *job.console << lookup.path << " is there but can not be read ("
                     << (error == ENOENT ? "a link to a missing file" : std::strerror(error))
                     << "); the conversion stopped.\n";
        return 0;
      }
      lookup.spectra = 0;
      std::string line;
      while (reader.next(line)) {
        // The scan number follows a prefix that opens the line; elsewhere it is not a title.
        if (!startsWith(line, prefix)) continue;
        long long scan = leadingInteger(std::string_view(line).substr(prefix.size()));
        job.scan_file[raw][scan] = suffix;
        job.scan_position[raw][scan] = reader.position();
        ++lookup.spectra;
      }
      if (!reader.reachedEnd()) {
        *job.console << lookup.path << " could not be read to its end; the conversion stopped.\n";
        return 0;
      }
    }
  }
  return 1;
}

bool isIndexed(const ConverterJob& job, const std::string& raw_file, long long scan) {
  auto raw = job.raw_file_index.find(raw_file);
  if (raw == job.raw_file_index.end()) return false;
  auto scans = job.scan_position.find(raw->second);
  return scans != job.scan_position.end() && scans->second.count(scan) > 0;
}

bool usablePeakLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isSeparator(line[i])) ++i;
  if (!startsWithNumber(line.substr(i))) return false;
  while (i < line.size() && !isSeparator(line[i])) ++i;
  while (i < line.size() && isSeparator(line[i])) ++i;
  if (!startsWithNumber(line.substr(i))) return false;
  const auto quotes = std::count(line.begin(), line.end(), '"');
  return quotes == 0 || quotes == 2;
}

IndexedSpectrum readIndexedSpectrum(const ConverterJob& job, SpectrumReader& reader, const std::string& raw_file,
                                    long long scan, Engine engine) {
  IndexedSpectrum spectrum;
  if (!isIndexed(job, raw_file, scan)) return spectrum;
  const int raw = job.raw_file_index.at(raw_file);
  const std::string path = job.mgf_directory + raw_file + job.mgf_suffixes.at(job.scan_file.at(raw).at(scan));

  if (reader.path != path || !reader.stream.is_open()) {
    reader.stream.close();
    reader.stream.clear();
    reader.stream.open(path, std::ios::binary);
    reader.path = path;
  }
  reader.stream.clear();
  reader.stream.seekg(static_cast<std::streamoff>(job.scan_position.at(raw).at(scan)));

  std::string line;
  while (std::getline(reader.stream, line)) {
    std::size_t cr = line.find('\r');
    if (cr != std::string::npos) line.erase(cr);
    if (startsWith(line, "PEPMASS")) {
      std::string field = line;
      if (engine == Engine::MSFragger) field = field.substr(0, field.find(' '));
      spectrum.pepmass_text = " " + field;
    } else if (line == "END IONS") {
      spectrum.complete = true;
      break;
    } else if (startsWith(line, "BEGIN IONS")) {
      // The block was cut short: the next spectrum begins before this one ended.
      break;
    } else if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      if (!usablePeakLine(line)) {
        ++spectrum.dropped_lines;
        continue;
      }
      spectrum.peak_text += line;
      spectrum.peak_text += '\n';
      ++spectrum.peak_count;
    }
  }
  return spectrum;
}

}  // namespace trascon
