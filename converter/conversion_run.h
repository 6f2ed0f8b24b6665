#pragma once

#include "converter_job.h"

namespace trascon {

// Time stamps, name tables, spectrum index, conversion, its report, and the annotator when
// asked. 0 when a step failed, no record was written or the annotator failed. With
// `show_progress` the rows converted are shown on standard error (a terminal).
int runConversion(ConverterJob& job, bool show_progress = false);

}  // namespace trascon
