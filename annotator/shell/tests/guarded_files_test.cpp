// Every file a run writes goes one guarded way, checked by whole runs of the real program:
// no file it writes (nor its temporary file) is the input or another of its files, by name,
// by another spelling or on disk (a hard or a symbolic link): such a run is a usage error that
// names both and touches nothing. A symbolic link placed where a file of the run goes is never
// written through: at a temporary file's place the run refuses, at a file's place the link is
// replaced and its target kept.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runVelmora;
using testing::TempDir;

// Exit statuses with --exit-codes=posix.
constexpr int kSuccess = 0, kFailure = 1, kUsage = 2;

const char* kGuardedLibrary =
    "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 2\n147.1128 1000\n244.1656 300\n\n"
    "Name: PEPTIDEK/2\nComment: Mods=1(0,X,NotAModification)\nNum peaks: 1\n147.1128 10\n\n";
const char* kGuardedVictim = "a file of someone else's\n";

// Every output a run can write: <out>, its log, set-aside records and summary, the mzSpecLib
// file and the report, each under its temporary name first.
const std::string kAllOutputs =
    "out.msp --skip-invalid --summary --mzspeclib out.txt --report out.html -p n --exit-codes=posix";

std::set<std::string> entriesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(GuardedFiles, AFileOfTheRunThatIsTheInputOrAnotherOfItsFilesIsAUsageError) {
  struct Case {
    const char* what;
    std::string before;  // shell command that prepares the folder
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"input = log", "mv lib.msp out.msp.log", "out.msp.log " + kAllOutputs,
       "the input out.msp.log and the log out.msp.log are one file"},
      {"input = the output's temporary file", "mv lib.msp out.msp.incomplete",
       "out.msp.incomplete " + kAllOutputs,
       "the input out.msp.incomplete and the temporary file of the output out.msp.incomplete are "
       "one file"},
      {"input = set-aside records", "mv lib.msp out.msp.rejected.msp",
       "out.msp.rejected.msp " + kAllOutputs,
       "the input out.msp.rejected.msp and the file of set-aside records out.msp.rejected.msp are "
       "one file"},
      {"input = summary", "mv lib.msp out.msp.summary", "out.msp.summary " + kAllOutputs,
       "the input out.msp.summary and the summary file out.msp.summary are one file"},
      {"input = the log's temporary file", "mv lib.msp out.msp.log.incomplete",
       "out.msp.log.incomplete " + kAllOutputs,
       "the input out.msp.log.incomplete and the temporary file of the log out.msp.log.incomplete "
       "are one file"},
      {"input = mzSpecLib file", "true", "lib.msp " + kAllOutputs + " --mzspeclib lib.msp",
       "the input lib.msp and the mzSpecLib file lib.msp are one file"},
      {"input = report, spelt otherwise", "mkdir sub", "lib.msp " + kAllOutputs + " --report sub/../lib.msp",
       "the input lib.msp and the report sub/../lib.msp are one file"},
      {"input = report's temporary file", "mv lib.msp out.html.incomplete",
       "out.html.incomplete " + kAllOutputs,
       "the input out.html.incomplete and the temporary file of the report out.html.incomplete "
       "are one file"},
      {"input = mzSpecLib file by a hard link", "ln lib.msp hard.msp",
       "lib.msp " + kAllOutputs + " --mzspeclib hard.msp",
       "the input lib.msp and the mzSpecLib file hard.msp are one file"},
      {"input = log by a symbolic link", "ln -s lib.msp out.msp.log", "lib.msp " + kAllOutputs,
       "the input lib.msp and the log out.msp.log are one file"},
      {"input = the output's temporary file by a symbolic link", "ln -s lib.msp out.msp.incomplete",
       "lib.msp " + kAllOutputs,
       "the input lib.msp and the temporary file of the output out.msp.incomplete are one file"},
      {"output = report", "true", "lib.msp " + kAllOutputs + " --report out.msp",
       "the output out.msp and the report out.msp are one file"},
      {"log = mzSpecLib file", "true", "lib.msp " + kAllOutputs + " --mzspeclib out.msp.log",
       "the log out.msp.log and the mzSpecLib file out.msp.log are one file"},
      {"mzSpecLib file = report, spelt otherwise", "true",
       "lib.msp " + kAllOutputs + " --report ./out.txt",
       "the mzSpecLib file out.txt and the report ./out.txt are one file"},
      {"summary = mzSpecLib file's temporary file", "true",
       "lib.msp " + kAllOutputs + " --mzspeclib out.msp.summary.incomplete",
       "the temporary file of the summary file out.msp.summary.incomplete and the mzSpecLib file "
       "out.msp.summary.incomplete are one file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("guarded-clash");
    dir.write("lib.msp", kGuardedLibrary);
    ASSERT_EQ(std::system(("cd '" + dir.path.string() + "' && " + c.before).c_str()), 0);
    std::string out;
    const std::set<std::string> before = entriesIn(dir.path);
    EXPECT_EQ(runVelmora(dir.path, c.args, out), kUsage) << out;
    EXPECT_EQ(out, "Velmora: " + c.message + "; give another path.\n");
    // Nothing touched: the same names, the library as it was.
    EXPECT_EQ(entriesIn(dir.path), before);
    for (const std::string& name : before) {
      if (fs::is_regular_file(dir.file(name))) {
        EXPECT_EQ(readFile(dir.file(name)), kGuardedLibrary) << name;
      }
    }
  }
}

TEST(GuardedFiles, APlantedLinkIsNeverWrittenThrough) {
  struct Case {
    const char* link;      // placed in the folder, to ../victim.txt
    int status;
    std::string message;   // on standard error; empty: none
  };
  const auto refused = [](const std::string& temp, const std::string& of) {
    return "! " + temp + ", the temporary file of " + of +
           ", is a symbolic link: the run does not write through it; remove it.\n";
  };
  const Case cases[] = {
      {"out.msp.incomplete", kFailure, refused("out.msp.incomplete", "out.msp")},
      {"out.msp.log.incomplete", kFailure, refused("out.msp.log.incomplete", "out.msp.log")},
      {"out.msp.rejected.msp.incomplete", kFailure,
       refused("out.msp.rejected.msp.incomplete", "out.msp.rejected.msp")},
      {"out.msp.summary.incomplete", kFailure,
       refused("out.msp.summary.incomplete", "out.msp.summary")},
      {"out.txt.incomplete", kFailure, refused("out.txt.incomplete", "out.txt")},
      {"out.html.incomplete", kFailure, refused("out.html.incomplete", "out.html")},
      {"out.msp", kSuccess, ""},
      {"out.msp.log", kSuccess, ""},
      {"out.msp.rejected.msp", kSuccess, ""},
      {"out.msp.summary", kSuccess, ""},
      {"out.txt", kSuccess, ""},
      {"out.html", kSuccess, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TempDir base("guarded-link");
    base.write("victim.txt", kGuardedVictim);
    fs::create_directory(base.file("run"));
    const fs::path dir = base.file("run");
    std::ofstream(dir / "lib.msp", std::ios::binary) << kGuardedLibrary;
    fs::create_symlink("../victim.txt", dir / c.link);
    std::string out, errors;
    EXPECT_EQ(testing::runVelmoraApart(dir, "lib.msp " + kAllOutputs, out, errors), c.status) << errors;
    EXPECT_EQ(readFile(base.file("victim.txt")), kGuardedVictim);
    EXPECT_EQ(readFile(dir / "lib.msp"), kGuardedLibrary);
    if (c.status == kFailure) {
      EXPECT_EQ(errors, c.message);
      // Refused before the output was begun: nothing of the run is left.
      EXPECT_EQ(entriesIn(dir), (std::set<std::string>{"lib.msp", c.link}));
      EXPECT_TRUE(fs::is_symlink(dir / c.link));
    } else {
      EXPECT_EQ(errors, "");
      // The link itself is replaced (or, for a log with nothing to say, removed).
      EXPECT_FALSE(fs::is_symlink(dir / c.link));
      for (const char* name : {"out.msp", "out.msp.rejected.msp", "out.msp.summary", "out.txt", "out.html"})
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
      for (const auto& name : entriesIn(dir)) EXPECT_EQ(name.find(".incomplete"), std::string::npos) << name;
    }
  }
}

}  // namespace
}  // namespace velmora
