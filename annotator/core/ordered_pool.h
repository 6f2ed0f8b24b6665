#pragma once
// Work on a stream of batches by a pool of threads, handed on in the order the batches were
// made. One thread (the caller's) makes the batches and hands them on, and works on waiting
// batches while the next to hand on is not done; the pool's threads do the rest of the work.
// At most `in_flight` batches exist at once, so memory stays bounded whatever the length of
// the stream. With one worker the caller does everything itself, in the same order, and no
// thread is started.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

// produce(Batch&) fills a batch and is false when the stream has ended; work(Batch&, worker)
// may run on any of the threads (`worker` in 0 .. workers-1 names it, for its own scratch);
// consume(Batch&) is false to stop early. Batches are reused, so they keep their capacity.
// True when every batch made was consumed. An exception thrown by work is thrown again here
// when its batch's turn comes. Without `caller_works` the caller only makes and hands on the
// batches, for work that the pool does faster than one thread makes it: a caller at work
// would make none meanwhile.
template <class Batch, class Produce, class Work, class Consume>
bool runInOrder(size_t workers, size_t in_flight, Produce&& produce, Work&& work,
                Consume&& consume, bool caller_works = true) {
  auto alone = [&] {
    Batch batch;
    while (produce(batch)) {
      work(batch, size_t{0});
      if (!consume(batch)) return false;
    }
    return true;
  };
  if (workers <= 1) return alone();
  if (in_flight < workers) in_flight = workers;
  std::vector<Batch> batches(in_flight);
  std::vector<char> done(in_flight, 0);
  std::vector<std::exception_ptr> failures(in_flight);
  std::deque<size_t> queued;  // sequence numbers waiting for a worker
  std::mutex mutex;
  std::condition_variable work_ready, work_done;
  bool stopping = false;
  bool releasing = false;  // the stream is done: the workers free the batches, all at once

  // Takes the first waiting batch and does its work; called with the lock held, which it lets
  // go while it works.
  auto doNext = [&](std::unique_lock<std::mutex>& lock, size_t w) {
    const size_t slot = queued.front() % in_flight;
    queued.pop_front();
    const bool release = releasing;
    lock.unlock();
    std::exception_ptr failure;
    try {
      if (release)
        batches[slot] = Batch{};
      else
        work(batches[slot], w);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failures[slot] = failure;
    done[slot] = 1;
  };
  auto serve = [&](size_t w) {
    std::unique_lock lock(mutex);
    while (true) {
      work_ready.wait(lock, [&] { return stopping || !queued.empty(); });
      if (stopping) return;
      doNext(lock, w);
      work_done.notify_one();
    }
  };
  // The caller works too while it waits, as the last worker: the pool has one thread less.
  const size_t caller = workers - 1;
  const size_t pool_size = caller_works ? caller : workers;
  auto waitFor = [&](auto&& ready) {
    std::unique_lock lock(mutex);
    while (!ready()) {
      if (caller_works && !queued.empty())
        doNext(lock, caller);
      else
        work_done.wait(lock);
    }
  };
  std::vector<std::thread> pool;
  // Stops the pool and waits for its threads: they must not outlive what they work on, nor be
  // left joinable when an exception leaves the caller's side (that would end the process).
  auto stopPool = [&] {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (std::thread& t : pool) t.join();
    pool.clear();
  };
  // A process short of memory or of threads runs with the threads it could start.
  try {
    pool.reserve(pool_size);
    for (size_t w = 0; w < pool_size; ++w) pool.emplace_back(serve, w);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  if (pool.empty()) return alone();

  size_t made = 0, handed_on = 0;
  bool more = true, complete = true;
  std::exception_ptr failure;
  // What produce or consume throws (no memory, say) ends the stream as a failed work does.
  try {
    while (true) {
      while (more && made - handed_on < in_flight) {
        const size_t slot = made % in_flight;
        if (!produce(batches[slot])) {
          more = false;
          break;
        }
        {
          std::lock_guard lock(mutex);
          done[slot] = 0;
          queued.push_back(made);
        }
        work_ready.notify_one();
        ++made;
      }
      if (handed_on == made) break;
      const size_t slot = handed_on % in_flight;
      waitFor([&] { return done[slot] != 0; });
      failure = failures[slot];
      if (failure) break;
      if (!consume(batches[slot])) {
        complete = false;
        break;
      }
      ++handed_on;
    }
    if (complete && !failure) {
      // Freeing what the batches hold takes a while for large ones: the pool does it.
      {
        std::lock_guard lock(mutex);
        releasing = true;
        for (size_t slot = 0; slot < in_flight; ++slot) {
          done[slot] = 0;
          queued.push_back(slot);
        }
      }
      work_ready.notify_all();
      waitFor([&] { return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; }); });
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Batches still waiting are dropped; those in work are finished first.
  stopPool();
  if (failure) std::rethrow_exception(failure);
  return complete;
}

}  // namespace velmora
