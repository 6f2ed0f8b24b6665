// How many threads a conversion uses when the command line does not say.
#pragma once

#include "converter_job.h"

namespace trascon {

// The processors this process may run on (its affinity mask, which taskset and container
// limits narrow), else the machine's hardware threads, and at least 1.
int usableCores();

// The threads a conversion works with: the command line's number, else every usable core.
int conversionThreads(const ConverterJob& job);

}  // namespace trascon
