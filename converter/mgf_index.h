// Index of the MGF spectra that a result table refers to, by raw file and scan number.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "converter_job.h"

namespace trascon {

enum class Engine { PGlyco, MSFragger };

struct IndexedSpectrum {
  std::string pepmass_text;  // a blank and the PEPMASS field, or empty
  std::string peak_text;     // peak lines, each ending in a newline
  long long peak_count = 0;
  long long dropped_lines = 0;  // peak lines left out: no m/z and intensity, or stray quotes
  bool complete = false;        // its "END IONS" line was reached
};

// Whether an MGF peak line can stand in an MSP record: an m/z and an intensity (blank- or
// tab-separated, each a decimal number) and no quote but a pair. The annotator refuses a whole
// library for any other peak line.
bool usablePeakLine(std::string_view line);

// Directory part of a path, with its last "\" (or else its last "/"), or empty.
std::string mgfDirectory(const std::string& input_path);

// The MGF file a thread reads its spectra from, kept open while its spectra follow one
// another in that file. Each thread that converts rows has its own.
struct SpectrumReader {
  std::ifstream stream;
  std::string path;
};

int collectRawFiles(ConverterJob& job, Engine engine);
int indexMgfFiles(ConverterJob& job, Engine engine);
bool isIndexed(const ConverterJob& job, const std::string& raw_file, long long scan);
// Reads an indexed spectrum through the reader; the job's index is only read.
IndexedSpectrum readIndexedSpectrum(const ConverterJob& job, SpectrumReader& reader, const std::string& raw_file,
                                    long long scan, Engine engine);

}  // namespace trascon
