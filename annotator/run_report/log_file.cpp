#include "run_report/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/run_context.h"

namespace velmora {

std::string logPath(const std::string& output_path) { return output_path + ".log"; }

bool hasLogBeside(const std::string& output_path) {
  struct stat st {};
  return output_path != "-" && (::stat(output_path.c_str(), &st) != 0 || S_ISREG(st.st_mode));
}

bool writeLogFile(const std::string& output_path, const std::string& log, std::string& path,
                  std::string& error) {
  path.clear();
  if (!hasLogBeside(output_path)) return true;
  if (log.empty()) {
    removeEarlierFile(logPath(output_path));
    return true;
  }
  GuardedFile file;
  if (!file.create(logPath(output_path), FileNaming::kBeside) || !file.write(log) || !file.commit()) {
    error = file.error();
    return false;
  }
  path = logPath(output_path);
  return true;
}

bool LogFile::open(const std::string& output_path) {
  path_ = logPath(output_path);
  return file_.create(path_, FileNaming::kBeside);
}

LogFile::~LogFile() {
  if (log_fd_ >= 0) ::close(log_fd_);
}

void LogFile::attach(Diagnostics& ctx) {
  if (log_fd_ < 0) log_fd_ = ::fcntl(file_.descriptor(), F_DUPFD_CLOEXEC, 0);
  ctx.log_fd = log_fd_;
  ctx.log_spilled = 0;
  ctx.log_spill_failed = false;
}

std::string LogFile::finish(Diagnostics& ctx) {
  if (!file_.isOpen()) return {};
  spillLog(ctx);
  const bool whole = !ctx.log_spill_failed && ctx.log.empty();
  if (!whole || ctx.log_spilled == 0) {
    // The messages are all in memory (ctx.log) then, or there are none.
    if (whole) removeEarlierFile(path_);
    file_.discard();
    return {};
  }
  // The log was written by offset (spillLog): the file's size is what went there.
  if (!file_.commit()) {
    failed_ = true;
    return {};
  }
  return path_;
}

}  // namespace velmora
