// Conversion of an MSFragger PSM table (psm.tsv) into MSP records.
#pragma once

#include <string>
#include <vector>

#include "converter_job.h"

namespace trascon {

// input_path with a final ".tsv" replaced by ".msp", or ".msp" appended.
std::string msfraggerOutputPath(const std::string& input_path);

// Modification text of one row from its peptide, assigned and observed modifications and
// total glycan composition (empty when the table has no such column). An assigned entry whose
// position is not a residue of the peptide of the entry's kind is left out (the annotator
// would refuse the whole library for it) and added to `left_out` when given.
std::string msfraggerModText(const ConverterJob& job, const std::string& peptide,
                             const std::string& assigned, const std::string& observed,
                             const std::string& total_glycan,
                             std::vector<std::string>* left_out = nullptr);

int convertMSFragger(ConverterJob& job);

}  // namespace trascon
