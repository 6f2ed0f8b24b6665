// The progress line of the real program: drawn onto a terminal (a pseudo-terminal here) and
// removed at the end, never written into the output file, a piped standard output or a
// standard error that is no terminal; and the text it is made of.

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "run_report/progress_line.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct TerminalRun {
  int status = -1;
  std::string terminal;  // what reached the terminal
  std::string piped;     // standard output, when it is a pipe
  double seconds = 0.0;
};

// Runs Velmora in `dir` with standard error on a new pseudo-terminal of 200 columns, and
// standard output on the same terminal or on a pipe.
TerminalRun runOnTerminal(const fs::path& dir, const std::vector<std::string>& args,
                          bool output_on_terminal) {
  TerminalRun run;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 200;
  int pipe_fds[2];
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0 || ::pipe(pipe_fds) != 0)
    return run;
  std::vector<std::string> words = {VELMORA_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string where = dir.string();
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::dup2(slave, STDERR_FILENO);
    ::dup2(output_on_terminal ? slave : pipe_fds[1], STDOUT_FILENO);
    ::close(master);
    ::close(slave);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(pipe_fds[1]);
  pollfd fds[2] = {{master, POLLIN, 0}, {pipe_fds[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.terminal, &run.piped};
  int open_count = 2;
  while (open_count > 0 && ::poll(fds, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {  // end of the pipe; EIO once the terminal has no writer left
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Records that take a few milliseconds each in an unoptimised build (no Parent=, so no
// precursor warning).
void writeLibrary(const TempDir& dir, int records) {
  std::string text;
  for (int i = 0; i < records; ++i)
    text += "Name: LAGEDVPSMTKNWYEHRCLAKGSTPEDVMK/4\nComment: Mods=0\nNum peaks: 4\n"
            "147.1128 1000\n244.1656 500\n373.2082 800\n500.0 20\n\n";
  dir.write("lib.msp", text);
}

TEST(Progress, DrawnOnTheTerminalOnlyAndRemovedAtTheEnd) {
  TempDir dir("progress");
  // Large enough for the line to be drawn at all (a quarter of a second must pass): on one
  // thread, and a fast build gets a larger library, until the run takes a second.
  int records = 600;
  TerminalRun run;
  for (int attempt = 0; attempt < 6; ++attempt, records *= 4) {
    writeLibrary(dir, records);
    run = runOnTerminal(dir.path, {"lib.msp", "term.msp", "-t", "1"}, false);
    if (run.seconds > 1.0) break;
  }
  ASSERT_EQ(run.status, 1) << run.terminal;
  const std::string of_total = " of " + std::to_string(records) + " records (";
  const size_t first = run.terminal.find("\rAnnotate spectra: ");
  ASSERT_NE(first, std::string::npos) << run.terminal;
  EXPECT_NE(run.terminal.find(of_total, first), std::string::npos) << run.terminal;
  for (const char* part : {" %), ", " records/s, ", " elapsed, ", " left"})
    EXPECT_NE(run.terminal.find(part, first), std::string::npos) << part;
  // Removed: the terminal's last text is the line overwritten with blanks.
  ASSERT_EQ(run.terminal.back(), '\r');
  const size_t before = run.terminal.rfind('\r', run.terminal.size() - 2);
  ASSERT_NE(before, std::string::npos);
  const std::string blanks = run.terminal.substr(before + 1, run.terminal.size() - before - 2);
  EXPECT_FALSE(blanks.empty());
  EXPECT_EQ(blanks.find_first_not_of(' '), std::string::npos);
  // Standard output, a pipe here, holds none of it.
  EXPECT_NE(run.piped.find("Annotate spectra:done\n"), std::string::npos) << run.piped;
  EXPECT_EQ(run.piped.find('\r'), std::string::npos);
  EXPECT_EQ(run.piped.find(of_total), std::string::npos);

  // Without a terminal nothing of it is printed, and the output is the same file.
  std::string out, err;
  ASSERT_EQ(testing::runVelmoraApart(dir.path, "lib.msp piped.msp", out, err), 1);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out.find('\r'), std::string::npos);
  EXPECT_EQ(out.find(of_total), std::string::npos);
  const std::string written = testing::readFile(dir.file("term.msp"));
  EXPECT_EQ(written, testing::readFile(dir.file("piped.msp")));
  EXPECT_EQ(written.find(of_total), std::string::npos);

  // On a terminal shared with standard output the stage title stays for the "done" after it.
  const TerminalRun shared = runOnTerminal(dir.path, {"lib.msp", "shared.msp", "-t", "1"}, true);
  ASSERT_EQ(shared.status, 1);
  EXPECT_NE(shared.terminal.find("\rAnnotate spectra: "), std::string::npos);
  EXPECT_NE(shared.terminal.find("\rAnnotate spectra:done\r\n"), std::string::npos)
      << shared.terminal;

  // With -p n there is no line on the terminal either.
  const TerminalRun silent = runOnTerminal(dir.path, {"lib.msp", "silent.msp", "-p", "n"}, false);
  ASSERT_EQ(silent.status, 1);
  EXPECT_EQ(silent.terminal, "");
}

TEST(Progress, LineTellsDoneTotalRateElapsedAndLeft) {
  EXPECT_EQ(progressText("Annotate spectra:", 1200, 5000, 1.5),
            "Annotate spectra: 1200 of 5000 records (24 %), 800 records/s, 0:02 elapsed, "
            "0:05 left");
  EXPECT_EQ(progressText("Annotate spectra:", 0, 10, 0.3), "Annotate spectra: 0 of 10 records (0 %)");
  EXPECT_EQ(progressText("Annotate spectra:", 3, 0, 1.0),
            "Annotate spectra: 3 of 0 records, 3 records/s, 0:01 elapsed");
  const std::pair<double, const char*> clocks[] = {
      {0.0, "0:00"}, {7.4, "0:07"}, {59.6, "1:00"}, {725, "12:05"}, {3723, "1:02:03"}};
  for (const auto& [seconds, text] : clocks) EXPECT_EQ(clockText(seconds), text) << seconds;
}

}  // namespace
}  // namespace velmora
