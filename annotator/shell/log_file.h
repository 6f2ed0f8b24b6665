#pragma once
// The full diagnostic log beside the output, <output>.log: what the console cuts short, and
// what a silent run does not show at all, can be read there afterwards.

#include <string>

namespace velmora {

// Writes the log into <output_path>.log when it holds any message and returns that path. A log
// left there by an earlier run into the same output is removed when there is nothing to write,
// so that the log beside an output always belongs to it. Nothing is written beside an output
// that is no regular file (/dev/null, a pipe), and nothing when the file cannot be written:
// the result is then empty.
std::string writeLogFile(const std::string& output_path, const std::string& log);

}  // namespace velmora
