#pragma once
// The command lines of velmora-split and velmora-merge: their words in order, the flags each
// takes, the help, and the exit-status convention (--exit-codes=posix anywhere, or
// VELMORA_EXIT_CODES=posix).

#include <string>
#include <vector>

namespace velmora {

struct ToolArguments {
  bool posix = false;
  bool help = false;                // -h or --help
  std::vector<std::string> words;   // the arguments that are no option
  std::vector<std::string> flags;   // the accepted flags given
  std::string unknown;              // the first option that is not accepted
};

ToolArguments readToolArguments(const std::vector<std::string>& args,
                                const std::vector<std::string>& accepted_flags);

}  // namespace velmora
