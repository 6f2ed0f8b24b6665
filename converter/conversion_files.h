// The files of one conversion: the MSP output, the result table and its header, opened and
// finished the same way for every search engine.
#pragma once

#include <string>
#include <vector>

#include "converter_job.h"
#include "line_reader.h"
#include "mgf_index.h"
#include "msp_output.h"
#include "row_pipeline.h"

namespace trascon {

// Checks that the output and the table are open and reads the table's header line (quotes
// removed, split at tabs). When either is not open it says so and returns false.
bool startConversion(ConverterJob& job, const MspOutput& output, LineReader& table,
                     std::vector<std::string>& header);

// Moves the output into place; 0 with a message when the table was not read to its end (the
// output is then left to be removed) or the output could not be completely written, otherwise 1.
int finishConversion(ConverterJob& job, MspOutput& output, const LineReader& table);

// Converts the table's rows after its header, each through `convert`, with the job's threads,
// and finishes the output (see finishConversion) when a record was written; without one the
// output is left to be removed. Each row not written goes to `not_written` when it is given.
int convertTable(ConverterJob& job, MspOutput& output, LineReader& table, const RowConversion& convert,
                 MspOutput* not_written = nullptr);

// Makes the row a written one: its record of the two lines and the spectrum's peaks.
void setRecord(RowOutcome& row, std::string name_line, std::string comment_line, IndexedSpectrum& spectrum);

// How console lines name a row of the table: its line number and spectrum name.
std::string rowName(long long line_number, const std::string& spectrum_name);

// Whether a charge cell is all digits (after an optional minus), within -99..99 and not 0.
bool isChargeText(const std::string& charge);

// A console line when the peptide holds a character that is no residue letter (or none at all)
// or the charge is not one (above), else nothing: the annotator would refuse the whole library
// for such a Name line, or annotate every peak as unknown, so the row is not written.
std::string nameFieldsProblem(long long line_number, const std::string& spectrum_name, const std::string& peptide,
                              const std::string& charge);

// The outcome a row's conversion starts from: its spectrum named, and not written (with its console
// line) when it has more fields than the header has columns, or too few to hold the last column the
// record uses, as its cells would be taken from other columns.
RowOutcome startRow(long long line_number, const std::string& spectrum_name, std::size_t fields,
                    std::size_t columns, int last_used_column);

// A console line for a spectrum of an mzML or mzXML file that could not be read.
std::string unreadableSpectrumText(long long line_number, const std::string& spectrum_name,
                                  const IndexedSpectrum& spectrum);

// A console line saying how many peak lines of the row's spectrum were left out, when any were.
std::string droppedPeakLinesText(long long line_number, const std::string& spectrum_name,
                                 const IndexedSpectrum& spectrum);

}  // namespace trascon
