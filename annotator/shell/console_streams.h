#pragma once
// Where the console texts go: diagnostics to standard error when it is another file than
// standard output (so that a pipe or a redirected output keeps only the run's report), and the
// progress line only onto a terminal.

#include <cstdio>

namespace velmora {

struct ConsoleStreams {
  std::FILE* diagnostics = stdout;
  bool error_is_terminal = false;
  bool output_shares_terminal = false;  // standard output writes to that same terminal
};

// Whether two descriptors write to one file: a terminal, a pipe or a regular file.
bool sameFile(int a, int b);

ConsoleStreams consoleStreams();

}  // namespace velmora
