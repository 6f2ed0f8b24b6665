/*
 * Holds the steps that surround the conversion of single rows: opening checks and header, running
 * the rows, finishing the output, and the texts about one row. startConversion has to come before
 * convertTable, because it takes the header line off the same reader. convertTable ends in
 * finishConversion, whose 0 or 1 is the result of the conversion.
 */
#include "conversion_files.h"

#include <utility>

#include "mgf_index.h"
#include "text_fields.h"
#include "thread_count.h"

namespace trascon {

bool startConversion(ConverterJob& job, const MspOutput& output, LineReader& table,
                     std::vector<std::string>& header) {
  if (!output.isOpen()) {
    reportOutputOpenFailure(*job.console, output, job.output_path);
    return false;
  }
  if (!table.isOpen()) {
    *job.console << job.input_path << "can not open.\n";
    return false;
  }
  std::string line;
  table.next(line);
  // Without the quotes, header cells can match column names exactly.
  header = splitText(removeChar(line, '"'), '\t');
  return true;
}

// The reading is checked before output.finish(), since finish is what moves the output into place.
int finishConversion(ConverterJob& job, MspOutput& output, const LineReader& table) {
  // A table cut short by a read error gives a library that lacks its last rows: it is not moved
  // into place. (A failed write stops the reading too; that failure is the one to name.)
  if (!table.reachedEnd() && output.failure().empty()) {
    *job.console << job.input_path << " could not be read to its end; the conversion stopped.\n";
    return 0;
  }
  if (!output.finish()) {
    reportOutputWriteFailure(*job.console, output, job.output_path);
    return 0;
  }
  return 1;
}

int convertTable(ConverterJob& job, MspOutput& output, LineReader& table, const RowConversion& convert) {
  convertRows(job, table, output, conversionThreads(job), convert);
  // Stored before finishing, so the count is there even when finishConversion returns 0.
  job.counts.records = output.recordCount();
  return finishConversion(job, output, table);
}

void setRecord(RowOutcome& row, std::string name_line, std::string comment_line, IndexedSpectrum& spectrum) {
  MspRecord record;
  record.name_line = std::move(name_line);
  record.comment_line = std::move(comment_line);
  record.peak_count = spectrum.peak_count;
  // Empties the caller's spectrum of its peak text, so setRecord can be used once per spectrum.
  record.peak_text = std::move(spectrum.peak_text);
  row.record = mspRecordText(record);
  row.fate = RowFate::kWritten;
}

std::string rowName(long long line_number, const std::string& spectrum_name) {
  return "line " + std::to_string(line_number) + " (" + spectrum_name + ")";
}

std::string nameFieldsProblem(long long line_number, const std::string& spectrum_name, const std::string& peptide,
                              const std::string& charge) {
  // The twenty standard residues in capitals: B, J, O, U, X, Z and lowercase letters are refused.
  constexpr std::string_view kResidues = "ACDEFGHIKLMNPQRSTVWY";
  const bool residues = !peptide.empty() &&
                        peptide.find_first_not_of(kResidues) == std::string::npos;
  // The charge as the annotator reads it: its leading whole number ("x" reads as 0).
  const long long charge_value = leadingInteger(charge);
  // Both ends are included: 99 passes and 100 does not.
  const bool charge_fits = charge_value >= -99 && charge_value <= 99;
  if (residues && charge_fits) return {};
  std::string text = rowName(line_number, spectrum_name) + ": ";
  // When both fields are bad, only the peptide is named. Quoted values are cut at 200 characters
  // to keep the console line readable.
  if (!residues)
    text += "peptide \"" + peptide.substr(0, 200) + (peptide.size() > 200 ? "..." : "") +
            "\" holds characters that are no residue";
  else
    text += "charge \"" + charge.substr(0, 200) + (charge.size() > 200 ? "..." : "") + "\" is outside -99..99";
  return text + "; the row is not written.\n";
}

std::string droppedPeakLinesText(long long line_number, const std::string& spectrum_name,
                                 const IndexedSpectrum& spectrum) {
  // An empty text means there is nothing to report.
  if (spectrum.dropped_lines == 0) return {};
  return rowName(line_number, spectrum_name) + ": " + std::to_string(spectrum.dropped_lines) +
         (spectrum.dropped_lines == 1 ? " peak line" : " peak lines") +
         " left out (not an m/z and an intensity, or a stray quote).\n";
}

}  // namespace trascon
