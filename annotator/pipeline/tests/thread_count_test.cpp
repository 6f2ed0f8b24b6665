// Whole runs of the real binary with 1, 2, 7 and 16 threads: the output library, the rejected
// records, the log, the quality report, the console and the exit status are the same byte for
// byte, on the golden libraries, a real library and generated ones, with faulty records in the
// middle as well.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kThreadCounts[] = {1, 2, 7, 16};

struct RunResult {
  int status = 0;
  std::string console, output, log, rejected, standard, stats, filtered, report, assay;
};

std::string readIfThere(const fs::path& path) {
  return fs::exists(path) ? testing::readFile(path) : std::string("<absent>");
}

// Runs Velmora on dir/input.msp with `args` and the thread count; takes its files away after.
RunResult runWithThreads(const fs::path& dir, const std::string& args, int threads) {
  RunResult r;
  r.status = testing::runVelmora(dir, "input.msp out.msp " + args + " -t " + std::to_string(threads),
                                 r.console);
  r.console = testing::withoutTimes(r.console);
  for (auto [name, text] : {std::pair{"out.msp", &r.output}, {"out.msp.log", &r.log},
                            {"out.msp.rejected.msp", &r.rejected}, {"out.mzlib.txt", &r.standard},
                            {"stats.tsv", &r.stats}, {"out.msp.filtered.msp", &r.filtered},
                            {"out.html", &r.report}, {"assay.tsv", &r.assay}}) {
    *text = readIfThere(dir / name);
    fs::remove(dir / name);
  }
  // The report's one figure that differs from run to run.
  static const std::regex run_time("<td id=\"run-time\">[^<]*");
  r.report = std::regex_replace(r.report, run_time, "<td id=\"run-time\">");
  return r;
}

// Every thread count gives what one thread gives; returns the one-thread run.
RunResult expectSameForEveryThreadCount(const fs::path& dir, const std::string& args) {
  const RunResult one = runWithThreads(dir, args, 1);
  for (int threads : kThreadCounts) {
    if (threads == 1) continue;
    SCOPED_TRACE("-t " + std::to_string(threads) + " " + args);
    const RunResult many = runWithThreads(dir, args, threads);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.console, one.console);
    EXPECT_EQ(many.output, one.output);
    EXPECT_EQ(many.log, one.log);
    EXPECT_EQ(many.rejected, one.rejected);
    EXPECT_EQ(many.standard, one.standard);
    EXPECT_EQ(many.stats, one.stats);
    EXPECT_EQ(many.filtered, one.filtered);
    EXPECT_EQ(many.report, one.report);
    EXPECT_EQ(many.assay, one.assay);
  }
  return one;
}

std::string generated(const std::string& what, int records) {
  testing::TempDir dir("generate");
  const fs::path file = dir.file("generated.msp");
  const std::string command = std::string("'") + VELMORA_LIBRARY_BENCH + "' --generate '" +
                              file.string() + "' --records " + std::to_string(records) + " " + what +
                              " >/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return testing::readFile(file);
}

// Plain and glycopeptide records, large enough for many pieces at every thread count.
const std::string& generatedLibrary() {
  static const std::string library = generated("", 200) + generated("--glyco", 80);
  return library;
}

long long records(const std::string& text) {
  long long n = text.rfind("Name: ", 0) == 0 ? 1 : 0;
  for (size_t at = text.find("\nName: "); at != std::string::npos; at = text.find("\nName: ", at + 1))
    ++n;
  return n;
}

// The library with `inserted` records put in at the record boundary nearest the middle.
std::string withRecordsInTheMiddle(const std::string& library, const std::string& inserted) {
  const size_t middle = library.find("\nName: ", library.size() / 2);
  if (middle == std::string::npos) return library + inserted;
  return library.substr(0, middle + 1) + inserted + library.substr(middle + 1);
}

TEST(ThreadCount, GoldenLibrariesGiveTheSameRunForEveryThreadCount) {
  for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_TEST_DIR) / "golden")) {
    SCOPED_TRACE(entry.path().filename().string());
    testing::TempDir work("threads-golden");
    fs::copy_file(entry.path() / "input.msp", work.file("input.msp"));
    if (fs::exists(entry.path() / "mod_added.txt"))
      fs::copy_file(entry.path() / "mod_added.txt", work.file("mod_added.txt"));
    std::string args;
    if (fs::exists(entry.path() / "args")) {
      args = testing::readFile(entry.path() / "args");
      while (!args.empty() && (args.back() == '\n' || args.back() == ' ')) args.pop_back();
    }
    expectSameForEveryThreadCount(work.path, args);
  }
}

TEST(ThreadCount, RealLibraryGivesTheSameRunForEveryThreadCount) {
  const fs::path real =
      testing::sharedDataDir() / "real/mzspeclib/bsa_consensus.peaks-only.msp";
  if (!fs::exists(real)) GTEST_SKIP() << real << " is not on this machine";
  testing::TempDir work("threads-real");
  fs::copy_file(real, work.file("input.msp"));
  const RunResult one = expectSameForEveryThreadCount(work.path, "-r 0.4Da");
  EXPECT_NE(one.output.find("Name: "), std::string::npos);
}

TEST(ThreadCount, GeneratedLibrariesWithFaultyRecordsInTheMiddle) {
  const std::string& library = generatedLibrary();
  ASSERT_GT(library.size(), size_t{1} << 18) << "the generator did not run";
  // A record the format check refuses (no residue X), and one whose annotation fails (a glycan
  // of more sub-compositions than the annotator makes).
  const std::string refused = "Name: PEPXIDEK/2\nComment: Mods=0 Parent=500.0\nNum peaks: 1\n100 1\n\n";
  const std::string failing =
      "Name: AVNKTQPSVR/2\nComment: Mods=1/2,N,G:G316H316 Parent=900.0\nNum peaks: 1\n500.0 10\n\n";
  struct Case {
    const char* what;
    std::string text;
    std::string args;
  };
  // The library with a retention time in every record, for the assay library.
  std::string timed = library;
  for (size_t at = timed.find("\nComment: "); at != std::string::npos; at = timed.find("\nComment: ", at + 1))
    timed.insert(at + 10, "RT=" + std::to_string(at % 5000) + " ");
  const std::vector<Case> cases = {
      {"whole library, ppm", library, "--mzspeclib out.mzlib.txt --report out.html"},
      {"assay library, failing record", withRecordsInTheMiddle(timed, failing),
       "--assay-library assay.tsv --mzspeclib out.mzlib.txt"},
      {"refused record", withRecordsInTheMiddle(library, refused), "--report out.html"},
      {"failing record", withRecordsInTheMiddle(library, failing), "--stats stats.tsv --report out.html"},
      {"failing record, set aside", withRecordsInTheMiddle(library, failing + refused),
       "--skip-invalid --stats stats.tsv --min-coverage 0.9 --min-assigned 0.7 --max-precursor-error 10 "
       "--report out.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir work("threads-generated");
    work.write("input.msp", c.text);
    const RunResult one = expectSameForEveryThreadCount(work.path, c.args);
    // The run stops at the failing record: the records before it, and only they, are written.
    if (std::string(c.what) == "failing record") {
      const std::string before = c.text.substr(0, c.text.find(failing));
      EXPECT_EQ(records(one.output), records(before));
      EXPECT_GT(records(before), 0);
      // The table has a row for each of them, after its header.
      EXPECT_EQ(std::count(one.stats.begin(), one.stats.end(), '\n'), records(before) + 1);
    }
    if (c.args.find("--min-coverage") != std::string::npos) { EXPECT_NE(one.filtered, "<absent>"); }
    // The assay library, like the output, holds only the records before the failing one.
    if (std::string(c.what) == "assay library, failing record") {
      const long long failing_line = std::count(c.text.begin(), c.text.begin() + c.text.find(failing), '\n') + 1;
      std::istringstream rows(one.assay);
      std::string row;
      std::getline(rows, row);
      long long last = 0, count = 0;
      while (std::getline(rows, row)) {
        // TransitionGroupId, the 13th cell: "L<name line>_<peptide>_<charge>".
        std::istringstream cells(row);
        std::string cell;
        for (int k = 0; k < 13; ++k) std::getline(cells, cell, '\t');
        ASSERT_EQ(cell[0], 'L') << row;
        last = std::stoll(cell.substr(1));
        ++count;
      }
      EXPECT_GT(count, 100);
      EXPECT_LT(last, failing_line);
      EXPECT_GT(last, failing_line - 5000);  // about 20 records before it
    }
  }
}

TEST(ThreadCount, GzipOutputIsTheSameForEveryThreadCount) {
  // The output is compressed in members of whole records that depend on the text alone.
  testing::TempDir work("threads-gzip");
  work.write("input.msp", generatedLibrary());
  std::string first;
  for (int threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    std::string console;
    testing::runVelmora(work.path, "input.msp out.msp.gz -p n -t " + std::to_string(threads), console);
    const std::string written = readIfThere(work.file("out.msp.gz"));
    ASSERT_EQ(written.substr(0, 2), "\x1f\x8b") << console;
    if (threads == 1) first = written;
    EXPECT_EQ(written, first);
  }
}

}  // namespace
}  // namespace velmora
