#include "core/stop_signal.h"

#include <csignal>

namespace velmora {

namespace {

// The one state a signal handler may share with the program.
volatile std::sig_atomic_t g_stop_signal = 0;

void noteStop(int signal) { g_stop_signal = signal; }

}  // namespace

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = noteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return g_stop_signal; }

const char* stopSignalName(int signal) {
  return signal == SIGINT ? "SIGINT (Ctrl-C)" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace velmora
