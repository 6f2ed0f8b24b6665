#include "mgf_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "column_map.h"
#include "line_reader.h"
#include "parallel_each.h"
#include "text_fields.h"
#include "thread_count.h"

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
  std::string header;
  reader.next(header);
  const int column = spectrumColumn(header, engine);
  std::set<std::string> names;
  std::string_view line;
  while (reader.next(line)) {
    // The column's text, quotes dropped as the row readers drop them (which moves no tab).
    std::size_t start = 0;
    for (int tab = 0; tab < column && start != std::string_view::npos; ++tab) {
      start = line.find('\t', start);
      if (start != std::string_view::npos) ++start;
    }
    if (start == std::string_view::npos) continue;
    std::string name = removeChar(line.substr(start, line.find('\t', start) - start), '"');
    name.resize(std::min(name.size(), name.find('.')));
    if (!name.empty()) names.insert(name);
  }
  job.raw_file_index.clear();
  int number = 0;
  for (const std::string& name : names) job.raw_file_index[name] = number++;
  return 1;
}

namespace {

// What one MGF file holds: where each title of the raw file ends, in file order.
struct MgfFileTitles {
  bool found = false;   // something is under the name
  int open_error = 0;   // it is there and could not be opened
  bool read_to_end = false;
  std::vector<std::pair<long long, std::int64_t>> scans;  // scan, position after its title line
};

MgfFileTitles readTitles(const std::string& path, const std::string& prefix) {
  MgfFileTitles titles;
  LineReader reader(path);
  if (!reader.isOpen()) {
    const int error = errno;
    // Anything under the name that cannot be read (a file without read permission, a link to a
    // missing file or a link loop) is an error, never a silent fallback to another file.
    struct stat entry {};
    titles.found = ::lstat(path.c_str(), &entry) == 0;
    titles.open_error = error;
    return titles;
  }
  titles.found = true;
  std::string_view line;
  while (reader.next(line)) {
    // The scan number follows a prefix that opens the line; elsewhere it is not a title.
    if (!startsWith(line, prefix)) continue;
    titles.scans.emplace_back(leadingInteger(line.substr(prefix.size())), reader.position());
  }
  titles.read_to_end = reader.reachedEnd();
  return titles;
}

}  // namespace

int indexMgfFiles(ConverterJob& job, Engine engine) {
  job.mgf_directory = mgfDirectory(job.input_path);
  if (engine == Engine::PGlyco)
    job.mgf_suffixes = {{0, ".mgf"}, {1, "_HCDFT.mgf"}, {2, "_CIDFT.mgf"}};
  else
    job.mgf_suffixes = {{0, ".mgf"}, {1, "_calibrated.mgf"}};
  job.scan_file.clear();
  job.scan_position.clear();
  job.mgf_files_looked_for.clear();

  struct Candidate {
    int raw, suffix;
    std::string path, prefix;
  };
  std::vector<Candidate> candidates;
  for (const auto& [name, raw] : job.raw_file_index)
    for (const auto& [suffix, ending] : job.mgf_suffixes)
      candidates.push_back({raw, suffix, job.mgf_directory + name + ending, "TITLE=" + name + "."});
  // The files are read at once, each by one thread, and taken in the order above: a scan found
  // again later (a later file of the raw file) wins, and the first file that fails is named.
  std::vector<MgfFileTitles> titles(candidates.size());
  forEachInParallel(candidates.size(), conversionThreads(job), [&candidates, &titles](std::size_t i) {
    titles[i] = readTitles(candidates[i].path, candidates[i].prefix);
  });

  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& candidate = candidates[i];
    MgfFileLookup& lookup = job.mgf_files_looked_for.emplace_back();
    lookup.path = candidate.path;
    if (!titles[i].found) continue;
    if (const int error = titles[i].open_error; error != 0) {
      *job.console << lookup.path << " is there but can not be read ("
                   << (error == ENOENT ? "a link to a missing file" : std::strerror(error))
                   << "); the conversion stopped.\n";
      return 0;
    }
    if (!titles[i].read_to_end) {
      *job.console << lookup.path << " could not be read to its end; the conversion stopped.\n";
      return 0;
    }
    for (const auto& [scan, position] : titles[i].scans) {
      job.scan_file[candidate.raw][scan] = candidate.suffix;
      job.scan_position[candidate.raw][scan] = position;
    }
    lookup.spectra = static_cast<long long>(titles[i].scans.size());
    titles[i] = {};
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
