/*
 * Runs the annotator as a child process on a finished library and turns the way it ended into a 1
 * or 0 for the converter. launchAnnotator picks the program, builds its argument vector, spawns it
 * with this process's environment and waits for it, writing failures to the job's console. The
 * annotated copy's path comes from one function, so the argument handed over and the path named in
 * the messages agree.
 */
#include "annotator_launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exit_status.h"
#include "program_location.h"
#include "text_fields.h"

extern char** environ;

namespace trascon {

namespace {

constexpr const char* kAnnotatorName = "Velmora";

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

// For out/lib.msp the match is at 7, and 7 + 4 is the length 11, so the result is
// out/lib_annotated.msp. In a.msp.bak the match is not at the end, so the suffix goes after the
// whole name.
std::string annotatedPathFor(const std::string& output_path) {
  std::size_t pos = output_path.find(".msp");
  if (pos != std::string::npos && pos + 4 == output_path.size())
    return output_path.substr(0, pos) + "_annotated.msp";
  return output_path + "_annotated.msp";
}

std::vector<std::string> annotatorArguments(const ConverterJob& job, const std::string& library) {
  std::vector<std::string> arguments = {library, annotatedPathFor(library)};
  arguments.insert(arguments.end(), job.annotator_options.begin(), job.annotator_options.end());
  return arguments;
}

std::string findAnnotator() {
  const std::string own_directory = programDirectory();
  // The name is joined without a separator, so the directory has to come with its trailing slash.
  if (!own_directory.empty() && isExecutableFile(own_directory + kAnnotatorName))
    return own_directory + kAnnotatorName;
  const char* search_path = std::getenv("PATH");
  if (search_path == nullptr) return {};
  for (const std::string& directory : splitText(search_path, ':')) {
    // An empty PATH entry means the current directory by POSIX convention.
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
  std::vector<std::string> arguments = annotatorArguments(job, job.output_path);
  // The program goes in front as argv[0] before the pointers are taken: argv points into these
  // strings, so the vector must stay unchanged until the spawn.
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Text still buffered here could otherwise appear after the child's own output when both go to
  // the same place.
  job.console->flush();
  pid_t child = 0;
  // posix_spawn does not search PATH, so program must already be a usable path. It returns its
  // error number, which is why the message is built from error and not errno.
  int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    *job.console << "Velmora could not be started (" << program << ": " << std::strerror(error) << "); "
                 << job.output_path << " was not annotated.\n";
    return 1;
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again; after any
  // other error the outcome is unknown and counts as failed.
  while (waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    *job.console << "Velmora could not be waited for (" << std::strerror(errno) << "); "
                 << job.annotated_path << " may not be complete.\n";
    return 0;
  }
  // The annotator's exit status is 1 after a successful run, or 0 when VELMORA_EXIT_CODES, which
  // it inherits with the rest of the environment, asks for the shell convention. Trascon's own
  // --exit-codes=posix is not handed on and so does not change it.
  const int success = posixStatusesRequested(std::getenv("VELMORA_EXIT_CODES")) ? 0 : 1;
  // The status must equal the success value, so with the annotator's own convention both 0 and 2
  // are failures.
  if (WIFEXITED(status) && WEXITSTATUS(status) == success) return 1;
  *job.console << "Velmora failed on " << job.output_path;
  // WEXITSTATUS means something only after a normal exit, so a child ended by a signal is reported
  // separately.
  if (WIFEXITED(status))
    *job.console << " with exit status " << WEXITSTATUS(status) << " (" << success << " is success)";
  else if (WIFSIGNALED(status))
    *job.console << ", stopped by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
  *job.console << "; " << job.annotated_path << " is not a complete annotation.\n";
  return 0;
}

}  // namespace trascon
