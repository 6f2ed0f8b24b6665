// Runs independent pieces of work on several threads.
#pragma once

#include <cstddef>
#include <functional>

namespace trascon {

// Calls work(i) once for every i below count, on at most `threads` threads, the calling thread
// among them; returns when all calls have returned. Each call must touch only what belongs to its
// i and what no call changes. An exception thrown by a call is thrown again here, after the rest.
void forEachInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

}  // namespace trascon
