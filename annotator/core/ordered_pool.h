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
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

// Threads kept for the passes of a run, started once: each pass's workers run on them, so that
// no pass waits for threads to start or to end. A thread of their own starts them, so that the
// caller goes on meanwhile.
class WorkerThreads {
 public:
  // Starts `count` threads, fewer when the system gives no more.
  explicit WorkerThreads(size_t count) {
    try {
      starter_ = std::thread([this, count] {
        std::vector<std::thread> made;
        try {
          made.reserve(count);
          for (size_t w = 0; w < count; ++w) made.emplace_back([this, w] { serve(w); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        {
          std::lock_guard lock(mutex_);
          threads_ = std::move(made);
          started_ = true;
        }
        done_.notify_all();
      });
    } catch (const std::system_error&) {
      started_ = true;
    } catch (const std::bad_alloc&) {
      started_ = true;
    }
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  // Waits for a job in work, then ends the threads.
  ~WorkerThreads() {
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return started_; });
      ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (starter_.joinable()) starter_.join();
  }
  // The threads started (once they are).
  size_t size() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return started_; });
    return threads_.size();
  }
  // Runs job(w) on threads 0 .. count-1 (at most size()); wait() returns once each has returned.
  // One job at a time: the next starts after wait().
  void start(std::function<void(size_t)> job, size_t count) {
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return started_; });
      job_ = std::move(job);
      running_ = count_ = std::min(count, threads_.size());
      ++generation_;
    }
    wake_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return started_ && running_ == 0; });
  }

 private:
  void serve(size_t w) {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return ending_ || generation_ != seen; });
      if (ending_) return;
      seen = generation_;
      if (w >= count_) continue;
      lock.unlock();
      job_(w);
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(size_t)> job_;
  size_t count_ = 0, running_ = 0;
  uint64_t generation_ = 0;
  bool started_ = false, ending_ = false;
  std::vector<std::thread> threads_;
  std::thread starter_;
};

// produce(Batch&) fills a batch and is false when the stream has ended; work(Batch&, worker)
// may run on any of the threads (`worker` in 0 .. workers-1 names it, for its own scratch);
// consume(Batch&) is false to stop early. Batches are reused, so they keep their capacity.
// True when every batch made was consumed. An exception thrown by work is thrown again here
// when its batch's turn comes. Without `caller_works` the caller only makes and hands on the
// batches, for work that the pool does faster than one thread makes it: a caller at work
// would make none meanwhile.
// With `kept` the pool's work runs on those threads instead of threads of its own.
template <class Batch, class Produce, class Work, class Consume>
bool runInOrder(size_t workers, size_t in_flight, Produce&& produce, Work&& work,
                Consume&& consume, bool caller_works = true,
                WorkerThreads* kept = nullptr) {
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
  // A worker that finds no batch waiting looks again for a while before it sleeps: the next one
  // mostly comes within microseconds, and waking a sleeping thread costs more (its core is
  // interrupted, the thread switched in): 1.8 ms of 98 at eight threads on synth20k.
  constexpr int kLooksBeforeSleeping = 200;
  auto serve = [&](size_t w) {
    std::unique_lock lock(mutex);
    while (true) {
      for (int look = 0; look < kLooksBeforeSleeping && !stopping && queued.empty(); ++look) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
      }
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
  bool kept_at_work = false;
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
    if (kept_at_work) kept->wait();
    kept_at_work = false;
  };
  // A process short of memory or of threads runs with the threads it could start.
  if (kept && kept->size() > 0) {
    kept->start(serve, pool_size);
    kept_at_work = true;
  } else {
    try {
      pool.reserve(pool_size);
      for (size_t w = 0; w < pool_size; ++w) pool.emplace_back(serve, w);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (pool.empty()) return alone();
  }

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
      waitFor([&] { return std::none_of(done.cbegin(), done.cend(), [](char d) { return d == 0; }); });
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
