#pragma once
// The exit statuses: the program's own (1 success, 0 failure, -1 usage error), which existing
// scripts test for, or on request those of the shell convention (0, 1, 2).

namespace velmora {

enum class RunOutcome { kSuccess, kFailure, kUsageError };

int exitStatus(RunOutcome outcome, bool posix_statuses);

// Whether the value of VELMORA_EXIT_CODES (null when unset) asks for the shell convention.
bool posixStatusesRequested(const char* environment_value);

}  // namespace velmora
