/*
 * Maps a run's outcome to an exit number under one of two conventions; the shell's applies only
 * when the environment value is exactly "posix".
 */
#include "core/exit_status.h"

#include <string_view>

namespace velmora {

int exitStatus(RunOutcome outcome, bool posix_statuses) {
  switch (outcome) {
    case RunOutcome::kSuccess:
      return posix_statuses ? 0 : 1;
    case RunOutcome::kFailure:
      return posix_statuses ? 1 : 0;
    case RunOutcome::kUsageError:
      break;
  }
  return posix_statuses ? 2 : -1;
}

bool posixStatusesRequested(const char* environment_value) {
  return environment_value != nullptr && std::string_view(environment_value) == "posix";
}

}  // namespace velmora
