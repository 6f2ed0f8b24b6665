// Conversion of a pGlyco glycopeptide result table into MSP records.
#pragma once

#include <string>
#include <vector>

#include "converter_job.h"
#include "msp_output.h"

namespace trascon {

// input_path with a final ".txt" replaced by ".msp", or ".msp" appended.
std::string pglycoOutputPath(const std::string& input_path);

// Fills glycan_units_by_column from the unit list of a header cell such as Glycan(N,H,A,F).
// Returns 0 after naming the first unit code without a translation.
int readGlycanUnits(ConverterJob& job, const std::string& glycan_header);

// Converts the table into the output (opened by the caller, at job.output_path), listing the rows
// not written in `not_written` when it is given. 1 when the table was read to its end.
int convertPGlyco(ConverterJob& job, MspOutput& output, MspOutput* not_written);
// The same into the output at the table's own library path.
int convertPGlyco(ConverterJob& job);

}  // namespace trascon
