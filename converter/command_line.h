// The converter's command line, usage text and program entry.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "converter_job.h"

namespace trascon {

// Sets input_path and the options from the arguments after the program name.
void readArguments(ConverterJob& job, int argc, const char* const* argv);
void printUsage(std::ostream& console);
// Waits for one key press; the end of input counts as one, so no run without a terminal hangs.
void waitForKey(std::istream& input);
// Whether the path names an existing file (not a directory), without opening it.
bool fileExists(const std::string& path);

// The whole program; returns its exit status (1 after a completed run, else 0). The data
// directory is the installed data folder.
int trasconMain(int argc, const char* const* argv, std::istream& input, std::ostream& console,
                const std::string& data_directory = "");

}  // namespace trascon
