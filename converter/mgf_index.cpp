#include "mgf_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>

#include "column_map.h"
#include "line_reader.h"
#include "peak_list_file.h"
#include "reread_input.h"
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
  return resolveColumn(headerCells(header_line),
                       engine == Engine::PGlyco ? ColumnNames{"GlySpec"} : ColumnNames{"Spectrum"}, 0);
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
  std::string read_error;  // the system's reason when it was not read to its end
  std::vector<std::pair<long long, std::int64_t>> scans;  // scan, position after its title line
  // Scans titled more than once in the file: how many, and the first with its two lines.
  long long repeated = 0;
  long long repeated_scan = 0, repeated_first_line = 0, repeated_line = 0;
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
  std::unordered_map<long long, long long> title_lines;  // scan -> line of its first title
  long long line_number = 0;
  while (reader.next(line)) {
    ++line_number;
    // The scan number follows a prefix that opens the line; elsewhere it is not a title.
    if (!startsWith(line, prefix)) continue;
    const long long scan = leadingInteger(line.substr(prefix.size()));
    titles.scans.emplace_back(scan, reader.position());
    const auto [first, is_new] = title_lines.try_emplace(scan, line_number);
    if (is_new || first->second < 0) continue;
    if (titles.repeated++ == 0) {
      titles.repeated_scan = scan;
      titles.repeated_first_line = first->second;
      titles.repeated_line = line_number;
    }
    first->second = -1;  // each scan counted once
  }
  titles.read_to_end = reader.reachedEnd();
  titles.read_error = reader.readError();
  return titles;
}

}  // namespace

namespace {

// The file names that may serve a raw file, in the order tried: the first one there serves it.
// The MGF names are one group, as a search engine writes them side by side: every one there is
// read, and a scan found again in a later one wins.
struct SpectrumFileOrder {
  std::vector<std::string> before_mgf, mgf, after_mgf;
};

SpectrumFileOrder spectrumFileOrder(Engine engine) {
  if (engine == Engine::PGlyco) return {{}, {".mgf", "_HCDFT.mgf", "_CIDFT.mgf"}, {".mzML"}};
  return {{"_calibrated.mzML", ".mzML", "_uncalibrated.mzML", ".mzXML"}, {".mgf", "_calibrated.mgf"}, {}};
}

bool somethingThere(const std::string& path) {
  struct stat entry {};
  return ::lstat(path.c_str(), &entry) == 0;
}

// What one mzML or mzXML file gave: its reader and the scans of the raw file in it.
struct PeakListTitles {
  std::shared_ptr<const PeakListFile> file;
  std::vector<PeakListEntry> scans;
  std::string error;
};

PeakListTitles readPeakListScans(const std::string& path, const std::string& raw_file) {
  PeakListTitles titles;
  std::string error;
  std::shared_ptr<const PeakListFile> file = PeakListFile::open(path, error);
  if (!file || !file->scans(raw_file, titles.scans, error)) {
    titles.error = error.empty() ? std::string("not an mzML or mzXML file") : error;
    return titles;
  }
  titles.file = std::move(file);
  return titles;
}

std::string spectraCount(long long count) {
  return std::to_string(count) + (count == 1 ? " spectrum" : " spectra");
}

}  // namespace

Engine engineOf(const ConverterJob& job) { return job.engine == "pglyco" ? Engine::PGlyco : Engine::MSFragger; }

std::vector<std::string> spectrumFileEndings(Engine engine) {
  SpectrumFileOrder order = spectrumFileOrder(engine);
  std::vector<std::string> endings = std::move(order.before_mgf);
  endings.insert(endings.end(), order.mgf.begin(), order.mgf.end());
  endings.insert(endings.end(), order.after_mgf.begin(), order.after_mgf.end());
  return endings;
}

std::string spectrumDirectory(const ConverterJob& job) {
  if (job.spectra_directory.empty()) return mgfDirectory(job.input_path);
  return job.spectra_directory.back() == '/' ? job.spectra_directory : job.spectra_directory + "/";
}

int indexMgfFiles(ConverterJob& job, Engine engine) {
  job.mgf_directory = spectrumDirectory(job);
  if (engine == Engine::PGlyco)
    job.mgf_suffixes = {{0, ".mgf"}, {1, "_HCDFT.mgf"}, {2, "_CIDFT.mgf"}};
  else
    job.mgf_suffixes = {{0, ".mgf"}, {1, "_calibrated.mgf"}};
  job.scan_file.clear();
  job.scan_position.clear();
  job.mgf_files_looked_for.clear();
  job.peak_list_files.clear();
  job.spectrum_file_lines.clear();
  const SpectrumFileOrder order = spectrumFileOrder(engine);

  // Which file serves each raw file: the first of the order that is there (the MGF group when
  // any of its names is), else none.
  struct Candidate {
    int raw;
    int suffix;  // MGF suffix number, or -1 for an mzML or mzXML file
    std::string name, path, prefix;
    std::size_t lookup;  // its place in the files looked for
  };
  std::vector<Candidate> candidates;
  for (const auto& [raw_name, raw_number] : job.raw_file_index) {
    // Named copies: a lambda may not capture a structured binding in every compiler.
    const std::string& name = raw_name;
    const int raw = raw_number;
    const std::string base = job.mgf_directory + name;
    // Each name tried is looked for, in the order tried.
    auto lookFor = [&](const std::string& path) {
      job.mgf_files_looked_for.push_back({path, -1});
      return job.mgf_files_looked_for.size() - 1;
    };
    auto peak_list = [&](const std::vector<std::string>& endings) {
      for (const std::string& ending : endings) {
        const std::size_t lookup = lookFor(base + ending);
        if (!somethingThere(base + ending)) continue;
        candidates.push_back({raw, -1, name, base + ending, {}, lookup});
        return true;
      }
      return false;
    };
    if (peak_list(order.before_mgf)) continue;
    bool any_mgf = false;
    for (const auto& [suffix, ending] : job.mgf_suffixes) any_mgf = any_mgf || somethingThere(base + ending);
    std::vector<Candidate> mgf;
    for (const auto& [suffix, ending] : job.mgf_suffixes)
      mgf.push_back({raw, suffix, name, base + ending, "TITLE=" + name + ".", lookFor(base + ending)});
    if (any_mgf || order.after_mgf.empty()) {
      candidates.insert(candidates.end(), mgf.begin(), mgf.end());
      continue;
    }
    peak_list(order.after_mgf);
  }

  // Each file is read for its index and again for each spectrum: one that is no file to read
  // twice stops the run before any is read.
  for (const Candidate& candidate : candidates)
    if (const std::string text = notRereadableText(candidate.path, "its spectra are", false); !text.empty()) {
      *job.console << text;
      return 0;
    }

  // The files are read at once, each by one thread, and taken in the order above: a scan found
  // again later (a later MGF file of the raw file) wins, and the first file that fails is named.
  std::vector<MgfFileTitles> titles(candidates.size());
  std::vector<PeakListTitles> peak_lists(candidates.size());
  forEachInParallel(candidates.size(), conversionThreads(job), [&](std::size_t i) {
    if (candidates[i].suffix < 0)
      peak_lists[i] = readPeakListScans(candidates[i].path, candidates[i].name);
    else
      titles[i] = readTitles(candidates[i].path, candidates[i].prefix);
  });

  std::map<int, std::string> served_by;  // raw file -> the console's account of its files
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& candidate = candidates[i];
    std::string& account = served_by[candidate.raw];
    if (candidate.suffix < 0) {
      const PeakListTitles& found = peak_lists[i];
      if (!found.file) {
        *job.console << candidate.path << " is there but can not be read (" << found.error
                     << "); the conversion stopped.\n";
        return 0;
      }
      for (const PeakListEntry& entry : found.scans) {
        job.scan_position[candidate.raw][entry.scan] = static_cast<std::int64_t>(entry.index);
      }
      job.peak_list_files[candidate.raw] = found.file;
      job.mgf_files_looked_for[candidate.lookup].spectra = static_cast<long long>(found.scans.size());
      account = candidate.path + " (" + spectraCount(static_cast<long long>(found.scans.size())) + ")";
      peak_lists[i] = {};
      continue;
    }
    MgfFileLookup& lookup = job.mgf_files_looked_for[candidate.lookup];
    if (!titles[i].found) continue;
    if (const int error = titles[i].open_error; error != 0) {
      *job.console << lookup.path << " is there but can not be read ("
                   << (error == ENOENT ? "a link to a missing file" : std::strerror(error))
                   << "); the conversion stopped.\n";
      return 0;
    }
    if (!titles[i].read_to_end) {
      *job.console << lookup.path << " could not be read to its end"
                   << (titles[i].read_error.empty() ? std::string() : " (" + titles[i].read_error + ")")
                   << "; the conversion stopped.\n";
      return 0;
    }
    for (const auto& [scan, position] : titles[i].scans) {
      job.scan_file[candidate.raw][scan] = candidate.suffix;
      job.scan_position[candidate.raw][scan] = position;
    }
    lookup.spectra = static_cast<long long>(titles[i].scans.size());
    if (titles[i].repeated > 0)
      job.spectrum_file_lines.push_back(
          lookup.path + ": " + std::to_string(titles[i].repeated) +
          (titles[i].repeated == 1 ? " scan has" : " scans have") + " more than one spectrum (scan " +
          std::to_string(titles[i].repeated_scan) + " at lines " + std::to_string(titles[i].repeated_first_line) +
          " and " + std::to_string(titles[i].repeated_line) + " first); the last of each is used.\n");
    if (!account.empty()) account += ", ";
    account += candidate.path + " (" + spectraCount(lookup.spectra) + ")";
    titles[i] = {};
  }
  for (const auto& [name, raw] : job.raw_file_index) {
    const auto account = served_by.find(raw);
    if (account != served_by.end() && !account->second.empty()) {
      job.spectrum_file_lines.push_back("Spectra of " + name + ": " + account->second + ".\n");
      continue;
    }
    std::string tried;
    for (const auto* group : {&order.before_mgf, &order.mgf, &order.after_mgf})
      for (const std::string& ending : *group) tried += (tried.empty() ? "" : ", ") + name + ending;
    job.spectrum_file_lines.push_back(
        "Spectra of " + name + ": none found (looked for " + tried + " in " +
        (job.mgf_directory.empty() ? std::string("the working directory") : job.mgf_directory) + ").\n");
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
  // The annotator writes its labels into one quoted field after the intensity: quotes are
  // taken there only.
  while (i < line.size() && !isSeparator(line[i])) ++i;
  const auto quotes = std::count(line.begin(), line.end(), '"');
  return quotes == 0 || (quotes == 2 && line.find('"') >= i);
}

IndexedSpectrum readIndexedSpectrum(const ConverterJob& job, SpectrumReader& reader, const std::string& raw_file,
                                    long long scan, Engine engine) {
  IndexedSpectrum spectrum;
  if (!isIndexed(job, raw_file, scan)) return spectrum;
  const int raw = job.raw_file_index.at(raw_file);
  if (const auto peak_list = job.peak_list_files.find(raw); peak_list != job.peak_list_files.end()) {
    PeakListSpectrum peaks;
    if (!peak_list->second->read(static_cast<std::size_t>(job.scan_position.at(raw).at(scan)), peaks,
                                 spectrum.read_error)) {
      if (spectrum.read_error.empty()) spectrum.read_error = "it could not be decoded";
      return spectrum;
    }
    // The PEPMASS field of an MGF file: the m/z, and for pGlyco the intensity after it.
    if (!peaks.precursor_mz.empty()) {
      spectrum.pepmass_text = " PEPMASS=" + peaks.precursor_mz;
      if (engine == Engine::PGlyco && !peaks.precursor_intensity.empty())
        spectrum.pepmass_text += " " + peaks.precursor_intensity;
    }
    spectrum.peak_text = std::move(peaks.peak_text);
    spectrum.peak_count = peaks.peak_count;
    spectrum.dropped_lines = peaks.dropped_peaks;
    spectrum.complete = true;
    return spectrum;
  }
  const std::string path = job.mgf_directory + raw_file + job.mgf_suffixes.at(job.scan_file.at(raw).at(scan));

  if (reader.path != path || !reader.stream.is_open()) {
    reader.stream.close();
    reader.stream.clear();
    errno = 0;
    reader.stream.open(path, std::ios::binary);
    reader.path = path;
    // Indexed, and gone or unreadable since: the row says so, not that its spectrum was cut short.
    if (!reader.stream.is_open()) {
      spectrum.read_error = path + ": " + (errno != 0 ? std::strerror(errno) : "it can not be opened");
      return spectrum;
    }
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
    } else if (startsWith(line, "BEGIN IONS") || startsWith(line, "TITLE=")) {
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
  if (!spectrum.complete && reader.stream.bad()) spectrum.read_error = path + ": a read error";
  return spectrum;
}

}  // namespace trascon
