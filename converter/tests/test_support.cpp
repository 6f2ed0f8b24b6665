#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace trascon::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "trascon-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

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

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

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
                      const std::vector<std::string>& environment) {
  ProgramRun run;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("VELMORA_EXIT_CODES=", 0) != 0) entries.push_back(*entry);
  entries.insert(entries.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ScratchDir streams;
  const std::string out_path = streams.file("out"), err_path = streams.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return run;
  int status = 0;
  if (waitpid(child, &status, 0) < 0) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(out_path);
  run.err = readFile(err_path);
  return run;
}

ConverterJob makeJob(const std::string& input_path, const std::string& engine, std::ostringstream& console) {
  ConverterJob job;
  job.input_path = input_path;
  job.engine = engine;
  job.console = &console;
  return job;
}

}  // namespace trascon::testing
