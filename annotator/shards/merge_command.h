#pragma once
// velmora-merge: the command line, the merge and its closing summary.
//
//   velmora-merge <output.msp> <part 1 output> ... <part N output> [--exit-codes=posix]

#include <string>
#include <vector>

namespace velmora {

// The whole program: arguments (without the program name) to exit status, in Velmora's
// convention (see split_command.h).
int mergeMain(const std::vector<std::string>& args);

}  // namespace velmora
