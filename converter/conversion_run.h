#pragma once

#include "converter_job.h"

namespace trascon {

// Time stamps, name tables, spectrum index, conversion, and the annotator when asked.
int runConversion(ConverterJob& job);

}  // namespace trascon
