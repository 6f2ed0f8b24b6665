/*
 * Picks the thread number from the job, the affinity mask or the hardware, in that order.
 */
#include "thread_count.h"

#include <sched.h>

#include <thread>

namespace trascon {

int usableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
  // Also reached when the machine's mask is larger than cpu_set_t; hardware_concurrency may return
  // 0 for unknown.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

int conversionThreads(const ConverterJob& job) { return job.threads > 0 ? job.threads : usableCores(); }

}  // namespace trascon
