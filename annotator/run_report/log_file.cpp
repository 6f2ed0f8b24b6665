#include "run_report/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "chemistry/annotator_context.h"

namespace velmora {

namespace {

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool besideRegularOutput(const std::string& output_path) {
  return !exists(output_path) || isRegularFile(output_path);
}

}  // namespace

std::string writeLogFile(const std::string& output_path, const std::string& log) {
  if (!besideRegularOutput(output_path)) return {};
  const std::string path = output_path + ".log";
  if (log.empty()) {
    if (isRegularFile(path)) ::unlink(path.c_str());
    return {};
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << log;
  out.close();
  return out ? path : std::string();
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::open(const std::string& output_path, AnnotatorContext& ctx) {
  if (!besideRegularOutput(output_path)) return;
  path_ = output_path + ".log";
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ctx.log_fd = fd_;
  ctx.log_spilled = 0;
  ctx.log_spill_failed = false;
}

std::string LogFile::finish(const std::string& output_path, AnnotatorContext& ctx) {
  if (fd_ < 0) return writeLogFile(output_path, ctx.log);
  spillLog(ctx);
  const bool whole = !ctx.log_spill_failed && ctx.log.empty();
  if (!whole || ctx.log_spilled == 0) {
    ::unlink(path_.c_str());
    return {};
  }
  return path_;
}

}  // namespace velmora
