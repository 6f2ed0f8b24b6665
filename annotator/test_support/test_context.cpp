/*
 * Prepares what the tests work on and runs built programs through the shell. The four run
 * functions compose one command line and pass it to a single pipe reader; they differ in the
 * program and in where standard error goes. Exit statuses and captured text come back to the
 * caller, and console text can then be stripped of the parts that vary between runs.
 */
#include "test_support/test_context.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"

namespace velmora::testing {

void loadShippedDictionaries(AnnotatorContext& ctx) {
  ctx.verbose = 0;
  ctx.data_directory = VELMORA_DATA_DIR;
  setConstants(ctx);
  loadRunTables(ctx);
}

// The process number keeps parallel test programs apart, and the counter keeps apart objects with
// the same tag within one process.
TempDir::TempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  path = std::filesystem::temp_directory_path() /
         ("velmora-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process numbers are reused, so a folder left by an earlier process that was killed may bear
  // this name.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload is used because an exception leaving a destructor would end the whole
  // test program.
  std::filesystem::remove_all(path, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::ofstream out(path / name, std::ios::binary);
  out << text;
}

std::filesystem::path sharedDataDir() {
  const char* given = std::getenv("VELMORA_TEST_DATA");
  // A variable that is set but empty counts as unset.
  return given && *given ? std::filesystem::path(given) : std::filesystem::path(VELMORA_DEFAULT_TEST_DATA_DIR);
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// Returns -1 when the pipe cannot be opened or the shell does not exit normally, which no real
// exit status of 0 to 255 can equal.
int runCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string programCommand(const std::filesystem::path& dir, const std::string& program,
                           const std::string& args, const std::string& before) {
  // The && chain keeps the program from running in the wrong folder or without its limit if an
  // earlier step fails. `args` stays unquoted so that the shell splits it into separate arguments.
  return "cd '" + dir.string() + "' && " + (before.empty() ? std::string() : before + " && ") +
         "'" + program + "' " + args;
}

}  // namespace

int runVelmora(const std::filesystem::path& dir, const std::string& args, std::string& output,
               const std::string& before) {
  return runProgram(dir, VELMORA_BINARY, args, output, before);
}

int runVelmoraApart(const std::filesystem::path& dir, const std::string& args, std::string& output,
                    std::string& errors, const std::string& before) {
  return runProgramApart(dir, VELMORA_BINARY, args, output, errors, before);
}

int runProgram(const std::filesystem::path& dir, const std::string& program,
               const std::string& args, std::string& output, const std::string& before) {
  // The redirection belongs to the last command of the chain, the program, and not to `before`.
  return runCommand(programCommand(dir, program, args, before) + " 2>&1", output);
}

int runProgramApart(const std::filesystem::path& dir, const std::string& program,
                    const std::string& args, std::string& output, std::string& errors,
                    const std::string& before) {
  // The pipe carries one stream only, so standard error takes a detour through a file, deleted
  // after reading so that the folder shows just what the program left.
  const std::filesystem::path error_file = dir / ".stderr";
  const int status = runCommand(
      programCommand(dir, program, args, before) + " 2>'" + error_file.string() + "'", output);
  errors = readFile(error_file);
  std::filesystem::remove(error_file);
  return status;
}

// The word Started or Finished is kept through $1. The day may be padded with a blank, and the
// folder's path ends before a comma or line break.
std::string withoutTimes(const std::string& console) {
  static const std::regex stamp("(Started|Finished) at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} "
                                "[0-9:]{8} [0-9]{4}");
  static const std::regex elapsed("\nTime: [^\n]*");
  // The build tree's data folder, where the program finds the installed data files.
  static const std::regex installed("from /[^\n,]*/share/velmora");
  return std::regex_replace(
      std::regex_replace(std::regex_replace(console, stamp, "$1 at <time>"), elapsed,
                         "\nTime: <elapsed>"),
      installed, "from <installed>");
}

}  // namespace velmora::testing
