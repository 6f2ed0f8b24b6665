#pragma once
// Helpers of the annotator's tests: a context loaded with the shipped data files, temporary
// folders, and running the real program.

#include <filesystem>
#include <string>

#include "chemistry/annotator_context.h"

namespace velmora::testing {

// A context with constants and dictionaries loaded from the project's data folder.
void loadShippedDictionaries(AnnotatorContext& ctx);

// A fresh empty folder under the system's temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path file(const std::string& name) const { return path / name; }
  void write(const std::string& name, const std::string& text) const;
};

std::string readFile(const std::filesystem::path& path);

// The folder of the real public data (real/, companions/; its sibling reference/ holds the
// standards' files): the environment variable VELMORA_TEST_DATA when set, else ../shared/data
// beside the project. Tests that need it are skipped when it is absent.
std::filesystem::path sharedDataDir();

// Runs the Velmora binary in `dir` with the arguments; returns its exit status (0..255) and
// its standard output and standard error as one file, as on a console.
// `before` is a shell command run first in the same shell (a resource limit, say).
int runVelmora(const std::filesystem::path& dir, const std::string& args, std::string& output,
               const std::string& before = "");
// Same, with standard error apart from standard output.
int runVelmoraApart(const std::filesystem::path& dir, const std::string& args, std::string& output,
                    std::string& errors, const std::string& before = "");

// The same for another program of the build (velmora-split, velmora-merge: their paths are
// VELMORA_SPLIT_BINARY and VELMORA_MERGE_BINARY).
int runProgram(const std::filesystem::path& dir, const std::string& program,
               const std::string& args, std::string& output, const std::string& before = "");
int runProgramApart(const std::filesystem::path& dir, const std::string& program,
                    const std::string& args, std::string& output, std::string& errors,
                    const std::string& before = "");

// Replaces the time stamps of the Started/Finished lines by "<time>", the figures of the
// summary's Time line by "<elapsed>" and the build tree's data folder by "<installed>".
std::string withoutTimes(const std::string& console);

}  // namespace velmora::testing
