#pragma once

#include "converter_job.h"

namespace trascon {

// Time stamps, name tables, spectrum index, conversion, its report, and the annotator when
// asked. 0 when a step failed, no record was written or the annotator failed.
int runConversion(ConverterJob& job);

}  // namespace trascon
