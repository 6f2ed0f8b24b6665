#pragma once
// Temporary files that a stop by SIGINT or SIGTERM removes at the signal, for a program that ends
// there and then (Trascon) rather than between records. Every guarded file registers its
// temporary here while it exists (library/guarded_file.h); only a program that installs the
// handler has them removed by a signal. The handler removes what is registered and ends the
// process by the signal.

#include <signal.h>

#include <string>

namespace velmora {

// Installs the handler for SIGINT and SIGTERM (once; later calls do nothing). A signal the
// process ignores (a run started with nohup) stays ignored.
void installStopCleanup();
// Registers a temporary file to be removed on a stop; false when every slot is taken.
bool removeOnStop(const std::string& path);
// Forgets it, once it is renamed into place or removed.
void forgetOnStop(const std::string& path);

// Holds SIGINT and SIGTERM back in the calling thread for its lifetime, so that a temporary is
// never created without being registered: a stop between the two would leave it behind.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace velmora
