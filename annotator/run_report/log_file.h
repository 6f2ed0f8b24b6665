#pragma once
// The full diagnostic log beside the output, <output>.log: what the console cuts short, and
// what a silent run does not show at all, can be read there afterwards. It is written as the
// log grows, so that a run with many messages does not hold them in memory.

#include <string>

namespace velmora {

struct AnnotatorContext;

// Writes the log into <output_path>.log when it holds any message and returns that path. A log
// left there by an earlier run into the same output is removed when there is nothing to write,
// so that the log beside an output always belongs to it. Nothing is written beside an output
// that is no regular file (/dev/null, a pipe), and nothing when the file cannot be written:
// the result is then empty.
std::string writeLogFile(const std::string& output_path, const std::string& log);

// The log file of a run, open from the start of its stages: the context's log is spilled there
// (spillLog) as it grows.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Opens <output_path>.log for the context's log; without it (no regular output, a folder
  // that cannot be written) the log stays in memory.
  void open(const std::string& output_path, AnnotatorContext& ctx);
  // The log's path once all of it is there, as writeLogFile gives it (the rest of the log is
  // written first); the file is removed when the log is empty or could not be written whole.
  std::string finish(const std::string& output_path, AnnotatorContext& ctx);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace velmora
