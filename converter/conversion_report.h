// What the console says about a finished conversion: the modifications no table maps, the rows
// written and left out by reason, and why a conversion wrote nothing.
#pragma once

#include <vector>

#include "conversion_counts.h"
#include "converter_job.h"
#include "row_pipeline.h"

namespace trascon {

// Counts the row once for each distinct unknown modification it holds.
void noteUnknownModifications(ConverterJob& job, const std::vector<UnknownModification>& found,
                              long long line_number);

// One paragraph per unknown modification: what it is, the rows it cost and how to add it.
void reportUnknownModifications(const ConverterJob& job);
// Why a row was not written, as the summary and the list of rows not written say it.
std::string fateReason(const ConverterJob& job, RowFate fate);
// Records written, and rows not written by reason, naming the list of them when one was written.
void reportRowCounts(const ConverterJob& job, const std::string& not_written_list = {});
// Why no record was written, and the spectrum files that were looked for.
void reportNoRecords(const ConverterJob& job);

}  // namespace trascon
