#include "core/ordered_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora {
namespace {

struct Numbered {
  int value = 0;
  int squared = 0;
};

// Batches 0 .. count-1; the work takes longer for some, so that they finish out of order. With
// `kept`, on those threads.
std::vector<int> squaresInOrder(size_t workers, int count, int stop_after = -1,
                                WorkerThreads* kept = nullptr, bool caller_works = true) {
  int next = 0;
  std::vector<int> seen;
  runInOrder<Numbered>(
      workers, workers * 2,
      [&](Numbered& b) {
        if (next == count) return false;
        b.value = next++;
        return true;
      },
      [](Numbered& b, size_t) {
        if (b.value % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        b.squared = b.value * b.value;
      },
      [&](const Numbered& b) {
        seen.push_back(b.squared);
        return static_cast<int>(seen.size()) != stop_after;
      },
      caller_works, kept);
  return seen;
}

TEST(OrderedPool, HandsBatchesOnInTheOrderTheyWereMade) {
  for (size_t workers : {1, 2, 7, 16}) {
    const std::vector<int> seen = squaresInOrder(workers, 100);
    ASSERT_EQ(seen.size(), 100u) << workers;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i * i) << workers;
    EXPECT_TRUE(squaresInOrder(workers, 0).empty());
  }
}

// Threads kept across passes: each pass, whole or stopped early, with the caller at work or not
// and with more or fewer kept threads than it wants, hands on the same batches in order.
TEST(OrderedPool, PassesOnKeptThreadsOneAfterAnother) {
  for (size_t kept_count : {1, 3, 16}) {
    WorkerThreads kept(kept_count);
    ASSERT_EQ(kept.size(), kept_count);
    for (int pass = 0; pass < 6; ++pass) {
      const size_t workers = pass % 2 ? 4 : 16;
      const bool caller_works = pass % 3 != 0;
      const int stop_after = pass == 2 ? 10 : -1;
      const std::vector<int> seen = squaresInOrder(workers, 100, stop_after, &kept, caller_works);
      ASSERT_EQ(seen.size(), stop_after < 0 ? 100u : 10u) << kept_count << " kept, pass " << pass;
      for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i * i));
    }
  }
}

TEST(OrderedPool, StopsWhenTheConsumerSaysSo) {
  for (size_t workers : {1, 4}) {
    const std::vector<int> seen = squaresInOrder(workers, 100, 10);
    EXPECT_EQ(seen.size(), 10u) << workers;
  }
}

TEST(OrderedPool, WorkFailureIsThrownInTheCallersThreadAtItsTurn) {
  for (size_t workers : {1, 4}) {
    int next = 0, consumed = 0;
    auto run = [&] {
      runInOrder<Numbered>(
          workers, 8, [&](Numbered& b) { b.value = next++; return b.value < 50; },
          [](Numbered& b, size_t) {
            if (b.value == 20) throw std::runtime_error("bad batch");
          },
          [&](const Numbered&) { return ++consumed > 0; });
    };
    EXPECT_THROW(run(), std::runtime_error) << workers;
    // With four workers, batches after 20 may already be worked when it fails, but their turn
    // comes later, so just 0 to 19 are consumed.
    EXPECT_EQ(consumed, 20) << workers;  // the batches before the failing one, and only they
    next = consumed = 0;
  }
}

// An exception on the caller's side (making or handing on a batch, short of memory say) leaves
// through runInOrder after the pool's threads are stopped and joined; a thread left joinable
// would end the process instead.
// Kept threads are stopped the same way and take the next pass.
TEST(OrderedPool, CallerSideFailureStopsAndJoinsThePool) {
  struct Case {
    const char* side;
    int throw_in_produce, throw_in_consume;
  };
  WorkerThreads kept(3);
  for (const Case c : {Case{"produce", 30, -1}, Case{"consume", -1, 5}, Case{"first consume", -1, 0}}) {
    for (size_t workers : {1, 3, 16})
    for (WorkerThreads* threads : {static_cast<WorkerThreads*>(nullptr), &kept}) {
      int next = 0, consumed = 0;
      auto run = [&] {
        runInOrder<Numbered>(
            workers, workers * 2,
            [&](Numbered& b) {
              if (next == c.throw_in_produce) throw std::bad_alloc();
              b.value = next++;
              return b.value < 100;
            },
            [](Numbered& b, size_t) { b.squared = b.value * b.value; },
            [&](const Numbered&) {
              if (consumed == c.throw_in_consume) throw std::bad_alloc();
              return ++consumed > 0;
            },
            true, threads);
      };
      EXPECT_THROW(run(), std::bad_alloc) << c.side << ", " << workers << " workers";
      if (c.throw_in_consume >= 0) {
        EXPECT_EQ(consumed, c.throw_in_consume) << c.side;
      }
    }
  }
  EXPECT_EQ(squaresInOrder(3, 50, -1, &kept).size(), 50u);
}

}  // namespace
}  // namespace velmora
