/*
 * Writes or removes the one text file named by the output path plus ".log", as stat finds the two
 * paths.
 */
#include "shell/log_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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

}  // namespace

std::string writeLogFile(const std::string& output_path, const std::string& log) {
  if (exists(output_path) && !isRegularFile(output_path)) return {};
  const std::string path = output_path + ".log";
  if (log.empty()) {
    if (isRegularFile(path)) ::unlink(path.c_str());
    return {};
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << log;
  out.close();
  // Tested after the close, so a failed open, write or final flush also yields the empty string.
  return out ? path : std::string();
}

}  // namespace velmora
