#include "core/stop_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace velmora {

namespace {

// The signal handler may touch only what is set aside before the signal: fixed slots of path text,
// each published by its flag after it is written. Trascon holds two at once; a temporary beyond
// the slots is removed by its owner alone.
constexpr std::size_t kStopSlots = 8;
constexpr std::size_t kStopPathSize = 4096;

struct StopSlot {
  std::atomic<bool> used{false};
  char path[kStopPathSize] = {};
};

// Process-wide by nature: a signal handler has no other way to reach them.
std::array<StopSlot, kStopSlots> g_stop_slots;
std::mutex g_registering;

extern "C" void removeTemporariesAndStop(int signal_number) {
  for (StopSlot& slot : g_stop_slots)
    if (slot.used.load()) ::unlink(slot.path);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void installStopCleanup() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndStop;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int signal_number : {SIGINT, SIGTERM}) {
      struct sigaction previous {};
      // A signal the caller ignores (a run started in the background with nohup) stays ignored.
      if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
      ::sigaction(signal_number, &action, nullptr);
    }
  });
}

bool removeOnStop(const std::string& path) {
  if (path.size() >= kStopPathSize) return false;
  const std::lock_guard lock(g_registering);
  for (StopSlot& slot : g_stop_slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    return true;
  }
  return false;
}

void forgetOnStop(const std::string& path) {
  const std::lock_guard lock(g_registering);
  for (StopSlot& slot : g_stop_slots)
    if (slot.used.load() && path == slot.path) slot.used.store(false);
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace velmora
