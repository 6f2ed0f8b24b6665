// What the console says about a finished conversion: the modifications no table maps, the rows
// written and left out by reason, and why a conversion wrote nothing.
#pragma once

#include <vector>

#include "conversion_counts.h"
#include "converter_job.h"

namespace trascon {

// Counts the row once for each distinct unknown modification it holds.
void noteUnknownModifications(ConverterJob& job, const std::vector<UnknownModification>& found,
                              long long line_number);

// One paragraph per unknown modification: what it is, the rows it cost and how to add it.
void reportUnknownModifications(const ConverterJob& job);
// Records written, and rows not written by reason.
void reportRowCounts(const ConverterJob& job);
// Why no record was written, and the MGF files that were looked for.
void reportNoRecords(const ConverterJob& job);

}  // namespace trascon
