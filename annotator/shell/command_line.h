#pragma once
// Turns the command line into the settings of the run's context.

#include <string>
#include <vector>

namespace velmora {

struct AnnotatorContext;

enum class CommandLineResult { kRun, kUsage, kBadOption, kHelp, kVersion, kListMods };

// Settings of the program around the run: they do not concern the annotation itself.
struct ShellOptions {
  bool posix_statuses = false;  // 0 success, 1 failure, 2 usage error
  std::string report_path;      // --report: the quality report's HTML file; empty: none
  std::vector<std::string> report_records;  // --report-records: names of records to draw
  bool summary = false;         // --summary: the run's figures into <output>.summary
  // --force: replace an existing output whose records carry no annotation (a library).
  bool force = false;
};

// Reads the arguments after the program name. kUsage: too few arguments (the usage texts are
// to be printed); kBadOption: a faulty argument, described in `error`; kHelp, kVersion: the
// help or the version was asked for. "--exit-codes=posix" anywhere sets posix_statuses, so
// that even a usage error reports the status the caller expects.
CommandLineResult readCommandLine(const std::vector<std::string>& args, AnnotatorContext& ctx,
                                  ShellOptions& options, std::string& error);

// The three usage texts.
const char* usageText();
// The help: every option, the exit statuses and examples.
const char* helpText();

}  // namespace velmora
