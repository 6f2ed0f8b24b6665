// The files of one conversion: the MSP output, the result table and its header, opened and
// finished the same way for every search engine.
#pragma once

#include <string>
#include <vector>

#include "converter_job.h"
#include "line_reader.h"
#include "mgf_index.h"
#include "msp_output.h"

namespace trascon {

// Checks that the output and the table are open and reads the table's header line (quotes
// removed, split at tabs). When either is not open it says so, closes the spectrum files and
// returns false.
bool startConversion(ConverterJob& job, const MspOutput& output, LineReader& table,
                     std::vector<std::string>& header);

// Closes the spectrum files and the output; 0 with a message when the output could not be
// completely written or the table not read to its end, otherwise 1.
int finishConversion(ConverterJob& job, MspOutput& output, const LineReader& table);

// How console lines name a row of the table: its line number and spectrum name.
std::string rowName(long long line_number, const std::string& spectrum_name);

// False, with a console line, when the peptide holds a character that is no residue letter (or
// none at all) or the charge is no whole number within -99..99: the annotator would refuse the
// whole library for such a Name line, so the row is not written.
bool nameFieldsFit(ConverterJob& job, long long line_number, const std::string& spectrum_name,
                   const std::string& peptide, const std::string& charge);

// Says how many peak lines of the row's spectrum were left out, when any were.
void reportDroppedPeakLines(ConverterJob& job, long long line_number,
                            const std::string& spectrum_name, const IndexedSpectrum& spectrum);

}  // namespace trascon
