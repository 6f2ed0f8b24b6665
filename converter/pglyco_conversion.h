// Conversion of a pGlyco glycopeptide result table into MSP records.
#pragma once

#include <string>
#include <vector>

#include "converter_job.h"

namespace trascon {

// input_path with a final ".txt" replaced by ".msp", or ".msp" appended.
std::string pglycoOutputPath(const std::string& input_path);

// Fills glycan_units_by_column from the unit list of a header cell such as Glycan(N,H,A,F).
// Returns 0 after naming the first unit code without a translation.
int readGlycanUnits(ConverterJob& job, const std::string& glycan_header);

int convertPGlyco(ConverterJob& job);

}  // namespace trascon
