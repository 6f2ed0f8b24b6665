/*
 * Tries the calling thread's affinity mask, then the hardware's count, then 1, so the result is
 * never below 1.
 */
#include "core/usable_cores.h"

#include <sched.h>

#include <thread>

namespace velmora {

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned reported = std::thread::hardware_concurrency();
  return reported > 0 ? static_cast<int>(reported) : 1;
}

}  // namespace velmora
