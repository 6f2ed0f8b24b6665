#include "shell/console_streams.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

bool sameFile(int a, int b) {
  struct stat sa {}, sb {};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

ConsoleStreams consoleStreams() {
  ConsoleStreams streams;
  // A closed standard error counts as the same file: the diagnostics then stay on standard
  // output instead of being lost.
  struct stat st {};
  const bool separate = ::fstat(STDERR_FILENO, &st) == 0 && !sameFile(STDOUT_FILENO, STDERR_FILENO);
  streams.diagnostics = separate ? stderr : stdout;
  streams.error_is_terminal = ::isatty(STDERR_FILENO) == 1;
  streams.output_shares_terminal = streams.error_is_terminal && !separate;
  return streams;
}

}  // namespace velmora
