/*
 * Counts a job.threads of zero or less as not given.
 */
#include "thread_count.h"

#include "core/usable_cores.h"

namespace trascon {

int conversionThreads(const ConverterJob& job) { return job.threads > 0 ? job.threads : velmora::usableCores(); }

}  // namespace trascon
