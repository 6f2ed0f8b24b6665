#pragma once
// The run sequence of the annotator: path checks, banner, the four stages, the log.

#include <string>
#include <vector>

namespace velmora {

struct AnnotatorContext;
struct ConsoleStreams;
struct RunFiles;
struct RunReport;
struct ShellOptions;

// Runs the stages on a context whose settings are filled; returns 1 on success, 0 on failure.
// The report gathers the counts of the closing summary; the progress line is drawn when
// messages are on and standard error is a terminal. Every file of the run is made into
// `files` before the stages start; the log goes to its file as it grows.
int runSequence(AnnotatorContext& ctx, RunReport& report, const ConsoleStreams& console,
                const ShellOptions& options, RunFiles& files);

// The whole program: arguments (without the program name) to exit status.
int velmoraMain(const std::vector<std::string>& args, const std::string& data_directory);

// Folder of the installed data files of the running program (beside bin/, in share/velmora).
std::string installedDataDirectory();

}  // namespace velmora
