// Helpers for the converter tests: a scratch directory, fixture copies and job runs.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converter_job.h"

namespace trascon::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& content) const;
  // Copies every file of a fixture folder here.
  void copyFixtures(const std::string& folder) const;

 private:
  std::filesystem::path path_;
};

std::string fixturePath(const std::string& relative);
std::string readFile(const std::string& path);
// A tab-separated row of the given width, with the listed cells filled in.
std::string tableRow(int width, const std::map<int, std::string>& cells);

// What a run of a program gave: its exit status (-1 when it did not end normally) and its
// standard output and standard error.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program in a working directory with empty standard input, with the environment of
// the tests less VELMORA_EXIT_CODES and plus the given NAME=value entries. A file size limit of
// 0 or more bytes is set for the program (RLIMIT_FSIZE, with SIGXFSZ ignored), so that a write
// beyond it fails as on a full disk.
ProgramRun runProgram(std::vector<std::string> arguments, const std::string& working_directory,
                      const std::vector<std::string>& environment = {}, long long file_size_limit = -1);

#ifdef TRASCON_EXE
// The Trascon program run in a scratch folder, as runProgram runs it.
inline ProgramRun runTrascon(const ScratchDir& dir, std::vector<std::string> arguments,
                             const std::vector<std::string>& environment = {}, long long file_size_limit = -1) {
  arguments.insert(arguments.begin(), TRASCON_EXE);
  return runProgram(arguments, dir.path().string(), environment, file_size_limit);
}
#endif

// A job whose messages are collected in the given stream.
ConverterJob makeJob(const std::string& input_path, const std::string& engine, std::ostringstream& console);

}  // namespace trascon::testing
