#pragma once
// The run sequence of the annotator: path checks, banner, the four stages, the log.

#include <string>
#include <vector>

namespace velmora {

struct AnnotatorContext;
struct ConsoleStreams;
class LogFile;
struct RunReport;

// Runs the stages on a context whose settings are filled; returns 1 on success, 0 on failure.
// The report gathers the counts of the closing summary; the progress line is drawn when
// messages are on and standard error is a terminal. With `log_file`, the log goes there as it
// grows once the stages start.
int runSequence(AnnotatorContext& ctx, RunReport& report, const ConsoleStreams& console,
                LogFile* log_file = nullptr);

// The whole program: arguments (without the program name) to exit status.
int velmoraMain(const std::vector<std::string>& args, const std::string& data_directory);

// Folder of the installed data files of the running program (beside bin/, in share/velmora).
std::string installedDataDirectory();

}  // namespace velmora
