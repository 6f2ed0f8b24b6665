// How many threads a conversion uses when the command line does not say.
#pragma once

#include "converter_job.h"

namespace trascon {

// The threads a conversion works with: the command line's number, else every core the process
// may run on (its affinity mask, which taskset and container limits narrow).
int conversionThreads(const ConverterJob& job);

}  // namespace trascon
