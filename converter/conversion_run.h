#pragma once

#include "converter_job.h"

namespace trascon {

// Time stamps, name tables, spectrum index, conversion, and the annotator when asked. With
// `show_progress` the rows converted are shown on standard error (a terminal).
int runConversion(ConverterJob& job, bool show_progress = false);

}  // namespace trascon
