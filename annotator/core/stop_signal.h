#pragma once
// Ctrl-C (SIGINT) and SIGTERM ask a run to stop: the handler only notes the signal, and the
// run looks at the note between records, removes what it has written so far and fails.

namespace velmora {

// Installs the handlers of SIGINT and SIGTERM (once, at the start of the program).
void installStopHandlers();

// The signal that asked the run to stop, 0 while none did.
int stopSignal();

// "SIGINT", "SIGTERM".
const char* stopSignalName(int signal);

}  // namespace velmora
