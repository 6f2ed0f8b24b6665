// Conversion of an MSFragger PSM table (psm.tsv) into MSP records.
#pragma once

#include <string>
#include <vector>

#include "conversion_counts.h"
#include "converter_job.h"
#include "msp_output.h"

namespace trascon {

// input_path with a final ".tsv" replaced by ".msp", or ".msp" appended.
std::string msfraggerOutputPath(const std::string& input_path);

struct MSFraggerModText {
  std::string text;
  // Assigned entries that would make the record wrong: a row with any of them is not written.
  std::vector<std::string> off_residue;
  std::vector<UnknownModification> unknown;
};

// Modification text of one row from its peptide, assigned and observed modifications and
// total glycan composition (empty when the table has no such column).
MSFraggerModText msfraggerModText(const ConverterJob& job, const std::string& peptide,
                                  const std::string& assigned, const std::string& observed,
                                  const std::string& total_glycan);

// Converts the table into the output (opened by the caller, at job.output_path), listing the rows
// not written in `not_written` when it is given. 1 when the table was read to its end.
int convertMSFragger(ConverterJob& job, MspOutput& output, MspOutput* not_written);
// The same into the output at the table's own library path.
int convertMSFragger(ConverterJob& job);

}  // namespace trascon
