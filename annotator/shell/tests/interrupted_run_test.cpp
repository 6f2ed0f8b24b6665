// A long run of the real program stopped by a signal: SIGINT and SIGTERM remove the temporary
// output and fail with a message; after SIGKILL only the clearly named temporary file is left.
// Nothing is ever at the output path before the run ends well. An input file that changes
// while the run reads it fails the run the same way.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A library that takes seconds to annotate in the test builds (unoptimised or under a
// sanitizer), on every core of the machine: the run is still writing when it is signalled.
std::string longLibrary() {
  const std::string record =
      "Name: PEPTIDEKPEPTIDEKPEPTIDEK/3\nComment: Mods=0\nNum peaks: 4\n147.1128 1000\n"
      "244.1656 300\n373.2082 200\n800.1 20\n\n";
  std::string text;
  for (int i = 0; i < 60000; ++i) text += record;
  return text;
}

// Every file a run writes besides the output, and their temporary files.
const char* const kEveryOutput[] = {"--mzspeclib", "out.txt", "--report", "out.html", "--summary"};
// What a stopped run never leaves (its log and summary tell of the stop).
const char* const kEveryResult[] = {"out.msp", "out.txt", "out.html"};

// Starts Velmora in `dir` on lib.msp into out.msp, with every other output when asked; its
// console goes to console.txt.
pid_t startRun(const fs::path& dir, bool every_output = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(99);
    const std::string console = (dir / "console.txt").string();
    if (!std::freopen(console.c_str(), "w", stdout) || ::dup2(1, 2) < 0) ::_exit(99);
    std::vector<char*> args = {const_cast<char*>(VELMORA_BINARY), const_cast<char*>("lib.msp"),
                               const_cast<char*>("out.msp"),
                               const_cast<char*>("--exit-codes=posix")};
    if (every_output)
      for (const char* a : kEveryOutput) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    ::execv(VELMORA_BINARY, args.data());
    ::_exit(98);
  }
  return pid;
}

// Waits until the run writes its temporary output.
bool waitForFile(const fs::path& path) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(InterruptedRun, SignalsLeaveNoFileAtTheOutputPath) {
  struct Case {
    int signal;
    const char* message;  // empty: the process is killed and says nothing
  };
  const Case cases[] = {
      {SIGINT, "! stopped by SIGINT (Ctrl-C); no output written.\n"},
      {SIGTERM, "! stopped by SIGTERM; no output written.\n"},
      {SIGKILL, ""},
  };
  testing::TempDir dir("interrupted");
  dir.write("lib.msp", longLibrary());
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.path))
      if (entry.path().filename() != "lib.msp") fs::remove(entry.path());
    const pid_t pid = startRun(dir.path, true);
    ASSERT_GT(pid, 0);
    const bool writing = waitForFile(dir.file("out.msp.incomplete"));
    EXPECT_FALSE(fs::exists(dir.file("out.msp")));
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(writing) << testing::readFile(dir.file("console.txt"));
    EXPECT_FALSE(fs::exists(dir.file("out.msp"))) << c.signal;
    if (c.signal == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status));
      continue;  // the temporary file may be left, under its own name
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string console = testing::readFile(dir.file("console.txt"));
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
    // No output, and no temporary file of any: the log (which tells of the stop) and the
    // summary (which says the run did not finish) are all that is left.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path)) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"lib.msp", "console.txt", "out.msp.log",
                                           "out.msp.summary"}))
        << c.signal;
  }
}

// A second run on the output of a run that is writing it refuses before it touches any file:
// the first run's log, mzSpecLib file and report go on as they were.
TEST(InterruptedRun, ASecondRunOnTheSameOutputRefuses) {
  testing::TempDir dir("twice");
  dir.write("lib.msp", longLibrary());
  dir.write("small.msp", "Name: AK/1\nComment: Mods=0\nNum peaks: 1\n147.1128 10\n\n");
  const pid_t pid = startRun(dir.path, true);
  ASSERT_GT(pid, 0);
  const bool writing = waitForFile(dir.file("out.txt.incomplete"));
  const auto size = [&](const char* name) {
    std::error_code ec;
    const auto n = fs::file_size(dir.file(name), ec);
    return ec ? -1 : static_cast<long long>(n);
  };
  const long long standard_before = size("out.txt.incomplete");
  std::string second;
  const int status_second = testing::runVelmora(
      dir.path, "small.msp out.msp --exit-codes=posix --mzspeclib out.txt --report out.html",
      second);
  // Another output, the same mzSpecLib file: refused there, its own output removed again.
  std::string third;
  const int status_third = testing::runVelmora(
      dir.path, "small.msp other.msp --exit-codes=posix --mzspeclib out.txt", third);
  const bool kept = fs::exists(dir.file("out.msp.incomplete"));
  const long long standard_after = size("out.txt.incomplete");
  const bool report_kept = fs::exists(dir.file("out.html.incomplete"));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(writing);
  EXPECT_EQ(status_second, 1);
  EXPECT_NE(second.find("! out.msp is being written by another run (it holds "
                        "out.msp.incomplete); this run writes nothing.\n"),
            std::string::npos)
      << second;
  EXPECT_EQ(status_third, 1);
  EXPECT_NE(third.find("! out.txt is being written by another run (it holds out.txt.incomplete).\n"),
            std::string::npos)
      << third;
  EXPECT_FALSE(fs::exists(dir.file("other.msp.incomplete")));
  EXPECT_TRUE(kept);
  EXPECT_TRUE(report_kept);
  EXPECT_GE(standard_after, standard_before);
  EXPECT_GT(standard_before, 0);
  for (const char* name : kEveryResult) EXPECT_FALSE(fs::exists(dir.file(name))) << name;
}

TEST(InterruptedRun, AnInputThatChangesFailsTheRun) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& library);
  };
  const Case cases[] = {
      {"records appended",
       [](const fs::path& library) {
         std::ofstream(library, std::ios::app) << "Name: PEP1TIDEK/2\nNum peaks: 0\n\n";
       }},
      {"modification time changed",
       [](const fs::path& library) {
         const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         ::utimensat(AT_FDCWD, library.c_str(), times, 0);
       }},
  };
  for (const Case& c : cases) {
    testing::TempDir dir("changed");
    dir.write("lib.msp", longLibrary());
    const pid_t pid = startRun(dir.path);
    ASSERT_GT(pid, 0);
    const bool writing = waitForFile(dir.file("out.msp.incomplete"));
    c.change(dir.file("lib.msp"));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string console = testing::readFile(dir.file("console.txt"));
    ASSERT_TRUE(writing) << console;
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.what;
    EXPECT_FALSE(fs::exists(dir.file("out.msp"))) << c.what;
    EXPECT_FALSE(fs::exists(dir.file("out.msp.incomplete"))) << c.what;
    EXPECT_NE(console.find("! lib.msp changed (size or modification time) while the run read it; "
                           "no output written.\n"),
              std::string::npos)
        << console;
  }
}

}  // namespace
}  // namespace velmora
