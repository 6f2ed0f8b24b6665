/*
 * Sorts the arguments into the fields of ToolArguments in one pass; the number of words is not
 * checked and an unknown option is only recorded, so the caller has to act on both.
 */
#include "shards/tool_arguments.h"

#include <algorithm>
#include <cstdlib>

#include "core/exit_status.h"

namespace velmora {

ToolArguments readToolArguments(const std::vector<std::string>& args,
                                const std::vector<std::string>& accepted_flags) {
  ToolArguments read;
  read.posix = posixStatusesRequested(std::getenv("VELMORA_EXIT_CODES"));
  for (const std::string& a : args) {
    if (a == "--exit-codes=posix") {
      read.posix = true;
    } else if (a == "-h" || a == "--help") {
      read.help = true;
    } else if (std::find(accepted_flags.begin(), accepted_flags.end(), a) != accepted_flags.end()) {
      read.flags.push_back(a);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is one character long and therefore counts as a word.
      if (read.unknown.empty()) read.unknown = a;
    } else {
      read.words.push_back(a);
    }
  }
  return read;
}

}  // namespace velmora
