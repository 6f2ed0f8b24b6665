#include "conversion_files.h"

#include "mgf_index.h"
#include "text_fields.h"

namespace trascon {

bool startConversion(ConverterJob& job, const MspOutput& output, LineReader& table,
                     std::vector<std::string>& header) {
  if (!output.isOpen()) {
    reportOutputOpenFailure(*job.console, job.output_path);
    closeSpectrumStreams(job);
    return false;
  }
  if (!table.isOpen()) {
    *job.console << job.input_path << "can not open.\n";
    closeSpectrumStreams(job);
    return false;
  }
  std::string line;
  table.next(line);
  header = splitText(removeChar(line, '"'), '\t');
  return true;
}

int finishConversion(ConverterJob& job, MspOutput& output, const LineReader& table) {
  closeSpectrumStreams(job);
  if (!output.finish()) {
    reportOutputWriteFailure(*job.console, job.output_path);
    return 0;
  }
  if (!table.reachedEnd()) {
    *job.console << job.input_path << " could not be read to its end; the conversion stopped.\n";
    return 0;
  }
  return 1;
}

std::string rowName(long long line_number, const std::string& spectrum_name) {
  return "line " + std::to_string(line_number) + " (" + spectrum_name + ")";
}

void reportDroppedPeakLines(ConverterJob& job, long long line_number,
                            const std::string& spectrum_name, const IndexedSpectrum& spectrum) {
  if (spectrum.dropped_lines == 0) return;
  *job.console << rowName(line_number, spectrum_name) << ": " << spectrum.dropped_lines
               << (spectrum.dropped_lines == 1 ? " peak line" : " peak lines")
               << " left out (not an m/z and an intensity, or a stray quote).\n";
}

}  // namespace trascon
