// The exit statuses: the converter's own (1 after a completed run, 0 otherwise), which existing
// scripts test for, or on request those of the shell convention (0, 1, 2).
#pragma once

namespace trascon {

enum class Outcome { kSuccess, kFailure, kUsageError };

int exitStatus(Outcome outcome, bool posix_statuses);

// Whether the value of VELMORA_EXIT_CODES (null when unset) asks for the shell convention.
// Velmora, started with "annotation", inherits the variable and reads it the same way.
bool posixStatusesRequested(const char* environment_value);

}  // namespace trascon
