#pragma once
// velmora-split: the command line, the split and what it reports.
//
//   velmora-split <library.msp> <parts> <folder> [--skip-invalid] [--exit-codes=posix]

#include <string>
#include <vector>

namespace velmora {

// The whole program: arguments (without the program name) to exit status, in Velmora's
// convention (1 success, 0 failure, 255 usage error; 0, 1, 2 with --exit-codes=posix or
// VELMORA_EXIT_CODES=posix).
int splitMain(const std::vector<std::string>& args, const std::string& data_directory);

}  // namespace velmora
