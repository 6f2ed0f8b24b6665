// Where the running converter lies, and its installed data folder beside it.
#pragma once

#include <string>

namespace trascon {

// Directory of the running program with its final "/", or empty when it cannot be read.
std::string programDirectory();
// <program directory>/../share/velmora, where the data files are installed; empty when the
// program directory is unknown.
std::string installedDataDirectory();

}  // namespace trascon
