#pragma once

#include <string>

#include "converter_job.h"

namespace trascon {

// The library the run writes: the table's path with its ".tsv" or ".txt" made ".msp", in the
// folder of -o when it is given.
std::string conversionOutputPath(const ConverterJob& job);

// Time stamps, name tables, spectrum index, conversion, its report, and the annotator when
// asked. 0 when a step failed, no record was written or the annotator failed. With
// `show_progress` the rows converted are shown on standard error (a terminal).
int runConversion(ConverterJob& job, bool show_progress = false);

}  // namespace trascon
