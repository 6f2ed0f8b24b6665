/*
 * Hands out indices from one shared atomic counter, so a thread that finishes early takes the next
 * index instead of keeping to a fixed share. The first exception caught is kept while the
 * remaining indices still run.
 */
#include "parallel_each.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace trascon {

void forEachInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = threads > 1 ? static_cast<std::size_t>(threads) - 1 : 0;
  // No more helpers than indices left beside the caller's: count 3 with 8 threads starts two.
  for (std::size_t t = 0; t < wanted && t + 1 < count; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: fewer do the work
    }
  }
  run();
  // Helpers use this function's locals by reference, so all must end before it returns or throws.
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace trascon
