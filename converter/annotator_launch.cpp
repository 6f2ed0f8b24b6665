#include "annotator_launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text_fields.h"

extern char** environ;

namespace trascon {

namespace {

constexpr const char* kAnnotatorName = "Velmora";

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string ownDirectory() {
  std::vector<char> buffer(4096);
  while (true) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      std::size_t slash = path.rfind('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string annotatedPathFor(const std::string& output_path) {
  std::size_t pos = output_path.find(".msp");
  if (pos != std::string::npos && pos + 4 == output_path.size())
    return output_path.substr(0, pos) + "_annotated.msp";
  return output_path + "_annotated.msp";
}

std::string findAnnotator() {
  const std::string beside = ownDirectory() + kAnnotatorName;
  if (!ownDirectory().empty() && isExecutableFile(beside)) return beside;
  const char* search_path = std::getenv("PATH");
  if (search_path == nullptr) return {};
  for (const std::string& directory : splitText(search_path, ':')) {
    const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + kAnnotatorName;
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

int launchAnnotator(ConverterJob& job) {
  job.annotated_path = annotatedPathFor(job.output_path);
  const std::string program = job.annotator_program.empty() ? findAnnotator() : job.annotator_program;
  if (program.empty()) {
    *job.console << "Velmora was not found beside Trascon or on the search path; " << job.output_path
                 << " was not annotated.\n";
    return 1;
  }
  std::vector<std::string> arguments = {program, job.output_path, job.annotated_path};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  job.console->flush();
  pid_t child = 0;
  int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    *job.console << "Velmora could not be started (" << program << ": " << std::strerror(error) << "); "
                 << job.output_path << " was not annotated.\n";
    return 1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 1;
}

}  // namespace trascon
