#pragma once
// The run sequence of the annotator: path checks, banner, the four stages, the log.

#include <string>
#include <vector>

namespace velmora {

struct AnnotatorContext;

// Runs the stages on a context whose settings are filled; returns 1 on success, 0 on failure.
int runSequence(AnnotatorContext& ctx);

// The whole program: arguments (without the program name) to exit status (1, 0 or -1).
int velmoraMain(const std::vector<std::string>& args, const std::string& data_directory);

// Folder of the installed data files of the running program (beside bin/, in share/velmora).
std::string installedDataDirectory();

}  // namespace velmora
