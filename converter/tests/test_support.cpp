/*
 * Gives the tests their surroundings: temporary folders, file contents, table rows, and separate
 * program runs. A ScratchDir owns its folder for the length of its scope, so paths obtained from
 * it are good only while it lives. runProgram builds on the same pieces: it sends the child's
 * output to files in a scratch folder of its own and reads them back after the child has ended.
 */
#include "test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <fstream>
#include <stdexcept>
#include <vector>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace trascon::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "trascon-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
  // the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  // The overload with an error code reports failure without throwing, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Replaces a file of the same name. Binary mode keeps line ends exactly as given, so tests can
// write CRLF text.
std::string ScratchDir::write(const std::string& name, const std::string& content) const {
  const std::string target = file(name);
  std::ofstream out(target, std::ios::binary);
  out << content;
  return target;
}

void ScratchDir::copyFixtures(const std::string& folder) const {
  for (const auto& entry : std::filesystem::directory_iterator(fixturePath(folder)))
    std::filesystem::copy_file(entry.path(), path_ / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

std::string fixturePath(const std::string& relative) { return std::string(TRASCON_FIXTURES) + "/" + relative; }

// A file that cannot be opened gives empty text, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Width 3 with only cell 1 set to "x" gives "\tx\t". Cells at or beyond the width are ignored.
std::string tableRow(int width, const std::map<int, std::string>& cells) {
  std::string row;
  for (int i = 0; i < width; ++i) {
    if (i > 0) row += '\t';
    auto it = cells.find(i);
    if (it != cells.end()) row += it->second;
  }
  return row;
}

ProgramRun runProgram(std::vector<std::string> arguments, const std::string& working_directory,
                      const std::vector<std::string>& environment, long long file_size_limit) {
  ProgramRun run;
  std::vector<char*> argv;
  // These pointers lead into the by-value arguments, which must not change until execve has used
  // them.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("VELMORA_EXIT_CODES=", 0) != 0) entries.push_back(*entry);
  // All entries must be in place before their addresses are taken below, because a growing vector
  // moves its strings.
  entries.insert(entries.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // With files in place of pipes, the child cannot block on a full pipe while the parent only
  // waits.
  ScratchDir streams;
  const std::string out_path = streams.file("out"), err_path = streams.file("err");
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The chdir comes before execve, so a relative program path is resolved against the working
    // directory.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(working_directory.c_str()) != 0)
      _exit(127);
    if (file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      struct sigaction ignore {};
      // An ignored signal stays ignored across execve, so the program sees a failed write and is
      // not killed. The limit also covers its redirected standard output and error.
      ignore.sa_handler = SIG_IGN;
      if (sigaction(SIGXFSZ, &ignore, nullptr) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the destructors and stream flushing that belong
    // to the parent process.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then repeated; any other error returns with status
  // still -1.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(out_path);
  run.err = readFile(err_path);
  return run;
}

// The job keeps only a pointer to the console, so the stream must outlive the job.
ConverterJob makeJob(const std::string& input_path, const std::string& engine, std::ostringstream& console) {
  ConverterJob job;
  job.input_path = input_path;
  job.engine = engine;
  job.console = &console;
  return job;
}

}  // namespace trascon::testing
