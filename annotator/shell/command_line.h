#pragma once
// Turns the command line into the settings of the run's context.

#include <string>
#include <vector>

namespace velmora {

struct AnnotatorContext;

enum class CommandLineResult { kRun, kUsage, kBadOption };

// Reads the arguments after the program name. kUsage: too few arguments (the usage texts are
// to be printed); kBadOption: a faulty option, described in `error`.
CommandLineResult readCommandLine(const std::vector<std::string>& args, AnnotatorContext& ctx,
                                  std::string& error);

// The three usage texts.
const char* usageText();

}  // namespace velmora
