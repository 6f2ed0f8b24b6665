// The converter's command line, usage and help texts, and program entry.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "converter_job.h"

namespace trascon {

enum class ArgumentResult { kRun, kUsage, kBadArgument, kHelp, kVersion };

// Settings of the program around the conversion.
struct TrasconOptions {
  bool posix_statuses = false;  // 0 success, 1 failure, 2 usage error
};

// Sets input_path and the options from the arguments after the program name. kUsage: no
// input path and keyword (the usage text is to be printed); kBadArgument: an unknown keyword
// or option or a score without a number, described in `error`; kHelp, kVersion: asked for.
// "--exit-codes=posix" anywhere sets posix_statuses, so that even a usage error reports the
// status the caller expects.
ArgumentResult readArguments(ConverterJob& job, int argc, const char* const* argv,
                             TrasconOptions& options, std::string& error);
void printUsage(std::ostream& console);
void printHelp(std::ostream& console);
// "Trascon 1.0 (revision 0123abcd4567)", the revision only when built from a git checkout.
std::string versionText();
// Waits for one key press; the end of input counts as one, so no run without a terminal hangs.
void waitForKey(std::istream& input);
// Whether the path names an existing file (not a directory), without opening it.
bool fileExists(const std::string& path);

// Where the program reads its key press and writes its texts.
struct TrasconConsole {
  std::istream& input;
  std::ostream& out;
  std::ostream& diagnostics;  // usage errors: standard error unless it is standard output's file
  bool progress = false;      // standard error is a terminal: the row progress is drawn there
};

// The whole program; returns its exit status (1 after a completed run, else 0; with posix
// statuses 0, 1 and 2). The data directory is the installed data folder.
int trasconMain(int argc, const char* const* argv, const TrasconConsole& console,
                const std::string& data_directory = "");

}  // namespace trascon
