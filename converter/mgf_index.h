// Index of the MGF spectra that a result table refers to, by raw file and scan number.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "converter_job.h"

namespace trascon {

enum class Engine { PGlyco, MSFragger };

// The engine the job's keyword named.
Engine engineOf(const ConverterJob& job);

struct IndexedSpectrum {
  std::string pepmass_text;  // a blank and the PEPMASS field, or empty
  std::string peak_text;     // peak lines, each ending in a newline
  long long peak_count = 0;
  long long dropped_lines = 0;  // peak lines left out: no m/z and intensity, or stray quotes
  bool complete = false;        // its "END IONS" line was reached
  std::string read_error;       // why an mzML or mzXML spectrum could not be read
};

// Whether an MGF peak line can stand in an MSP record: an m/z and an intensity (blank- or
// tab-separated, each a decimal number) and no quote but a pair around a field after them. The
// annotator refuses a whole library for any other peak line.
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
// The folder the spectrum files are looked for in: --spectra, else the table's folder.
std::string spectrumDirectory(const ConverterJob& job);
// Every ending after a raw file's name that a spectrum file of the engine may have.
std::vector<std::string> spectrumFileEndings(Engine engine);
// Finds the file that serves each raw file (see the README for the order), indexes its scans and
// names it on the console. 0 with a message when a file that is there cannot be read.
int indexMgfFiles(ConverterJob& job, Engine engine);
bool isIndexed(const ConverterJob& job, const std::string& raw_file, long long scan);
// Reads an indexed spectrum through the reader; the job's index is only read.
IndexedSpectrum readIndexedSpectrum(const ConverterJob& job, SpectrumReader& reader, const std::string& raw_file,
                                    long long scan, Engine engine);

}  // namespace trascon
