#pragma once
// The full diagnostic log beside the output, <output>.log: what the console cuts short, and
// what a silent run does not show at all, can be read there afterwards. It is written as the
// log grows, so that a run with many messages does not hold them in memory, under its
// temporary name (library/guarded_file.h), and moved into place when the run ends.

#include <string>

#include "library/guarded_file.h"

namespace velmora {

struct Diagnostics;

std::string logPath(const std::string& output_path);
// Whether an output has a log beside it: not one that is no regular file (/dev/null, a pipe).
bool hasLogBeside(const std::string& output_path);

// Writes the log into <output_path>.log when it holds any message and returns that path. A log
// left there by an earlier run into the same output is removed when there is nothing to write,
// so that the log beside an output always belongs to it. Nothing is written beside an output
// that is no regular file: the result is then empty. False (with the reason in `error`) when
// the file cannot be written.
bool writeLogFile(const std::string& output_path, const std::string& log, std::string& path,
                  std::string& error);

// The log file of a run, made with the run's other files: the context's log is spilled there
// (spillLog) as it grows.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Makes the temporary file of <output_path>.log; false with the reason in error().
  bool open(const std::string& output_path);
  bool isOpen() const { return file_.isOpen(); }
  // The context's log goes to the file from now on.
  void attach(Diagnostics& ctx);
  // The log's path once all of it is there and in place; the file is removed (and an earlier
  // run's with it) when the log is empty, and kept out of place when it could not be written
  // whole: the result is then empty.
  std::string finish(Diagnostics& ctx);
  const std::string& error() const { return file_.error(); }
  // Whether finish() could not move the whole log into place (the reason in error()).
  bool failed() const { return failed_; }

 private:
  std::string path_;
  GuardedFile file_;
  // The context's descriptor of the file: the log is read back through it after finish().
  int log_fd_ = -1;
  bool failed_ = false;
};

}  // namespace velmora
