#include "conversion_files.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "column_map.h"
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
    *job.console << job.input_path << " can not be opened (" << std::strerror(errno) << ").\n";
    return false;
  }
  std::string line;
  table.next(line);
  header = headerCells(line);
  return true;
}

int finishConversion(ConverterJob& job, MspOutput& output, const LineReader& table) {
  // A table cut short by a read error gives a library that lacks its last rows: it is not moved
  // into place. (A failed write stops the reading too; that failure is the one to name.)
  if (!table.reachedEnd() && output.failure().empty()) {
    const std::string reason = table.readError();
    *job.console << job.input_path << " could not be read to its end"
                 << (reason.empty() ? std::string() : " (" + reason + ")") << "; the conversion stopped.\n";
    return 0;
  }
  if (!output.finish()) {
    reportOutputWriteFailure(*job.console, output, job.output_path);
    return 0;
  }
  return 1;
}

int convertTable(ConverterJob& job, MspOutput& output, LineReader& table, const RowConversion& convert,
                 MspOutput* not_written) {
  convertRows(job, table, output, conversionThreads(job), convert, not_written);
  job.counts.records = output.recordCount();
  // No record, no library: the temporary file is removed and an earlier library stays as it was.
  if (job.counts.records == 0 && output.failure().empty() && table.reachedEnd()) return 1;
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

bool isChargeText(const std::string& charge) {
  // All digits after an optional minus, -99..99 and not 0: the annotator reads no other charge.
  const std::size_t digits = !charge.empty() && charge[0] == '-' ? 1 : 0;
  if (charge.size() == digits || charge.size() > digits + 2) return false;
  if (charge.find_first_not_of("0123456789", digits) != std::string::npos) return false;
  return leadingInteger(charge) != 0;
}

std::string nameFieldsProblem(long long line_number, const std::string& spectrum_name, const std::string& peptide,
                              const std::string& charge) {
  constexpr std::string_view kResidues = "ACDEFGHIKLMNPQRSTVWY";
  const bool residues = !peptide.empty() &&
                        peptide.find_first_not_of(kResidues) == std::string::npos;
  const bool charge_fits = isChargeText(charge);
  if (residues && charge_fits) return {};
  std::string text = rowName(line_number, spectrum_name) + ": ";
  if (!residues)
    text += "peptide \"" + peptide.substr(0, 200) + (peptide.size() > 200 ? "..." : "") +
            "\" holds characters that are no residue";
  else
    text += "charge \"" + charge.substr(0, 200) + (charge.size() > 200 ? "..." : "") +
            "\" is not a whole number from -99 to 99 other than 0";
  return text + "; the row is not written.\n";
}

RowOutcome startRow(long long line_number, const std::string& spectrum_name, std::size_t fields,
                    std::size_t columns, int last_used_column) {
  RowOutcome row;
  row.spectrum = spectrum_name;
  // Fewer fields are a table whose last, unused columns are left empty without their tabs; more
  // fields, or too few to reach a column the record uses, shift the cells.
  if (fields == columns || (fields < columns && static_cast<long long>(fields) > last_used_column)) return row;
  row.fate = RowFate::kFieldCount;
  row.messages = rowName(line_number, spectrum_name) + ": " + std::to_string(fields) +
                 (fields == 1 ? " field" : " fields") + " for the header's " + std::to_string(columns) +
                 " columns" + (fields > columns ? " (a tab inside a cell?)" : "") + "; the row is not written.\n";
  return row;
}

std::string unreadableSpectrumText(long long line_number, const std::string& spectrum_name,
                                  const IndexedSpectrum& spectrum) {
  return rowName(line_number, spectrum_name) + ": its spectrum could not be read (" + spectrum.read_error +
         "); the row is not written.\n";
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
