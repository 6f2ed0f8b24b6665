/*
 * Turns an outcome into one of two sets of status numbers, in which 0 and 1 swap meaning.
 */
#include "exit_status.h"

#include <string_view>

namespace trascon {

int exitStatus(Outcome outcome, bool posix_statuses) {
  if (!posix_statuses) return outcome == Outcome::kSuccess ? 1 : 0;
  switch (outcome) {
    case Outcome::kSuccess:
      return 0;
    case Outcome::kFailure:
      return 1;
    case Outcome::kUsageError:
      break;
  }
  return 2;
}

// The match is exact, so "POSIX" does not count.
bool posixStatusesRequested(const char* environment_value) {
  return environment_value != nullptr && std::string_view(environment_value) == "posix";
}

}  // namespace trascon
