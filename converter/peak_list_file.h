// Spectra of an mzML or mzXML file, read through the field's reader library one spectrum at a
// time by its place in the file's index, so that a file of several gigabytes is never held whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace trascon {

// One spectrum as the converter writes it: peak lines of an m/z and an intensity, each the
// shortest decimal text that reads back to the value stored in the file.
struct PeakListSpectrum {
  std::string precursor_mz;         // the selected ion's m/z as the file writes it, or empty
  std::string precursor_intensity;  // its intensity as the file writes it, or empty
  std::string peak_text;            // "<m/z>\t<intensity>\n" per peak
  long long peak_count = 0;
  long long dropped_peaks = 0;      // peaks whose m/z or intensity is not a finite number
};

// A spectrum's scan number and its place in the file.
struct PeakListEntry {
  long long scan = 0;
  std::size_t index = 0;
};

class PeakListFile {
 public:
  // Opens the file and reads its index (or, for a file without one, builds it by reading the file
  // once). Null with `error` set when the file cannot be opened or is no mzML or mzXML file.
  static std::unique_ptr<PeakListFile> open(const std::string& path, std::string& error);
  ~PeakListFile();
  PeakListFile(const PeakListFile&) = delete;
  PeakListFile& operator=(const PeakListFile&) = delete;

  // The scan number of every spectrum: from its native id ("scan=N", "spectrum=N"); otherwise
  // from a title "<raw file>.<scan>...", as MGF titles give it; otherwise "index=N" gives N + 1.
  // Spectra with none of these are left out. False with `error` when the file cannot be read.
  bool scans(const std::string& raw_file, std::vector<PeakListEntry>& entries, std::string& error) const;

  // Reads one spectrum; safe to call from several threads at once (the reads take turns).
  // False with `error` when it cannot be read or decoded.
  bool read(std::size_t index, PeakListSpectrum& spectrum, std::string& error) const;

 private:
  struct State;
  explicit PeakListFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The shortest decimal text that reads back to the value: for a value that a 32-bit float holds
// exactly, the shortest that reads back to that float (at most 9 significant digits), otherwise
// the shortest that reads back to the 64-bit value (at most 17).
std::string shortestPeakText(double value);

}  // namespace trascon
