// Every file a run writes goes one guarded way, checked by whole runs of the real program:
// no file it writes (nor its temporary file) is the input or another of its files, by name,
// by another spelling or on disk (a hard or a symbolic link): such a run is a usage error that
// names both and touches nothing. A symbolic link placed where a file of the run goes is never
// written through: at a temporary file's place the run refuses, at a file's place the link is
// replaced and its target kept. Every file is made before anything is read, or the run says
// why with the system's reason; a library at the output is kept unless forced; a failed write
// leaves every output at the same record for every thread count; each file is on the disk
// before it takes its name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
// file, the report and the per-record table, each under its temporary name first.
const std::string kAllOutputs =
    "out.msp --skip-invalid --summary --mzspeclib out.txt --report out.html --stats out.tsv -p n "
    "--exit-codes=posix";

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
      {"table = a data file of the run", "cp lib.msp mod_added.txt", "lib.msp " + kAllOutputs + " --stats mod_added.txt",
       "the data file mod_added.txt and the table mod_added.txt are one file"},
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

TEST(GuardedFiles, SeveralOutputsMayGoToOneDevice) {
  TempDir dir("guarded-null");
  dir.write("lib.msp", kGuardedLibrary);
  std::string out, errors;
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp out.msp --skip-invalid --mzspeclib /dev/null --report /dev/null "
                                               "-p n --exit-codes=posix",
                                     out, errors),
            kSuccess)
      << errors;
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
      {"out.tsv.incomplete", kFailure, refused("out.tsv.incomplete", "out.tsv")},
      {"out.msp", kSuccess, ""},
      {"out.msp.log", kSuccess, ""},
      {"out.msp.rejected.msp", kSuccess, ""},
      {"out.msp.summary", kSuccess, ""},
      {"out.txt", kSuccess, ""},
      {"out.html", kSuccess, ""},
      {"out.tsv", kSuccess, ""},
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
      for (const char* name :
           {"out.msp", "out.msp.rejected.msp", "out.msp.summary", "out.txt", "out.html", "out.tsv"})
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
      for (const auto& name : entriesIn(dir)) EXPECT_EQ(name.find(".incomplete"), std::string::npos) << name;
    }
  }
}

TEST(GuardedFiles, TheTemporaryFilesAKilledRunLeftAreReplaced) {
  TempDir dir("guarded-stale");
  dir.write("lib.msp", kGuardedLibrary);
  for (const char* name : {"out.msp.incomplete", "out.msp.log.incomplete", "out.txt.incomplete",
                           "out.html.incomplete", "out.msp.summary.incomplete", "out.tsv.incomplete"})
    dir.write(name, "half a file of a run that was killed\n");
  std::string out, errors;
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp " + kAllOutputs, out, errors), kSuccess)
      << errors;
  for (const auto& name : entriesIn(dir.path)) EXPECT_EQ(name.find(".incomplete"), std::string::npos) << name;
  EXPECT_NE(readFile(dir.file("out.txt")).find("<Spectrum=1>"), std::string::npos);
}

TEST(GuardedFiles, AFileNamedAfterTheOutputIsNeverWrittenThroughALinkToADevice) {
  // The output may be a device the user names (/dev/null); <output>.log and its kin are the
  // run's own names, and a link there leads nowhere the run writes.
  for (const char* link : {"out.msp.log", "out.msp.rejected.msp", "out.msp.summary"}) {
    SCOPED_TRACE(link);
    TempDir dir("guarded-device");
    dir.write("lib.msp", kGuardedLibrary);
    fs::create_symlink("/dev/full", dir.file(link));
    std::string out, errors;
    EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp " + kAllOutputs, out, errors), kSuccess)
        << errors;
    EXPECT_FALSE(fs::is_symlink(dir.file(link)));
    EXPECT_TRUE(fs::is_regular_file(dir.file(link)));
  }
}

// A library the format check refuses (no --skip-invalid): a run that got as far as the check
// would name its record.
const char* kRefusedLibrary =
    "Name: PEPTIDEK/2\nComment: Mods=1(0,X,NotAModification)\nNum peaks: 1\n147.1128 10\n\n";

TEST(GuardedFiles, EveryPlaceIsMadeBeforeTheFormatCheckOrTheRunSaysWhyNot) {
  const std::string long_name = std::string(250, 'a') + ".msp";  // its temporary: 265 bytes
  struct Case {
    std::string args;  // after the input
    std::string file, of;  // the temporary that cannot be made, and whose it is
    std::string reason;
  };
  const Case cases[] = {
      {"nofolder/o.msp", "nofolder/o.msp.incomplete", "nofolder/o.msp", "No such file or directory"},
      {"o.msp --mzspeclib nofolder/m.txt", "nofolder/m.txt.incomplete", "nofolder/m.txt",
       "No such file or directory"},
      {"o.msp --report nofolder/r.html", "nofolder/r.html.incomplete", "nofolder/r.html",
       "No such file or directory"},
      {"o.msp --stats nofolder/s.tsv", "nofolder/s.tsv.incomplete", "nofolder/s.tsv",
       "No such file or directory"},
      {long_name, long_name + ".incomplete", long_name, "File name too long"},
      {"o.msp --report " + long_name, long_name + ".incomplete", long_name, "File name too long"},
  };
  TempDir dir("guarded-places");
  dir.write("lib.msp", kRefusedLibrary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string message =
        "! " + c.file + ", the temporary file of " + c.of + ", cannot be made: " + c.reason + ".\n";
    std::string out, errors;
    EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp " + c.args + " --exit-codes=posix", out,
                                       errors),
              kFailure);
    EXPECT_EQ(errors, message);
    // Said before the banner: nothing was read, the faulty record is not named.
    EXPECT_EQ(out.find("Velmora v"), std::string::npos) << out;
    // A silent run says the same, in its one line.
    EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp " + c.args + " -p n --exit-codes=posix",
                                       out, errors),
              kFailure);
    EXPECT_EQ(out, "");
    EXPECT_EQ(errors, message);
    EXPECT_EQ(entriesIn(dir.path), std::set<std::string>{"lib.msp"});
  }
}

TEST(GuardedFiles, AWritableOutputInAFolderThatIsNotIsRefusedWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "as root every folder can be written";
  TempDir dir("guarded-shut");
  dir.write("lib.msp", kRefusedLibrary);
  fs::create_directory(dir.file("shut"));
  dir.write("shut/o.msp", "");
  fs::permissions(dir.file("shut"), fs::perms::owner_read | fs::perms::owner_exec);
  std::string out, errors;
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp shut/o.msp -p n --exit-codes=posix", out,
                                     errors),
            kFailure);
  EXPECT_EQ(errors, "! shut/o.msp.incomplete, the temporary file of shut/o.msp, cannot be made: "
                    "Permission denied.\n");
  fs::permissions(dir.file("shut"), fs::perms::owner_all);
}

TEST(GuardedFiles, AFolderWhereAFileOfTheRunGoesIsFoundBeforeTheRun) {
  for (const char* folder : {"out.msp", "out.msp.log", "out.msp.rejected.msp", "out.msp.summary",
                             "out.txt", "out.html", "out.tsv"}) {
    SCOPED_TRACE(folder);
    TempDir dir("guarded-folder");
    dir.write("lib.msp", kGuardedLibrary);
    fs::create_directory(dir.file(folder));
    std::string out, errors;
    EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp " + kAllOutputs, out, errors), kFailure);
    EXPECT_EQ(errors, "! " + std::string(folder) + " cannot be written: Is a directory.\n");
    EXPECT_EQ(entriesIn(dir.path), (std::set<std::string>{"lib.msp", folder}));
  }
}

TEST(GuardedFiles, ASilentRunThatFailsLaterSaysWhyInOneLine) {
  TempDir dir("guarded-silent");
  dir.write("lib.msp", kRefusedLibrary);
  std::string out, errors;
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp o.msp -p n --exit-codes=posix", out, errors),
            kFailure);
  EXPECT_EQ(errors, "! line 2: mod NotAModification in 1(0,X,NotAModification) unknown.\n");
}

TEST(GuardedFiles, ALibraryAtTheOutputIsKeptUnlessForced) {
  TempDir dir("guarded-swapped");
  const std::string library =
      "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 2\n147.1128 1000\n244.1656 300\n\n";
  dir.write("ex.msp", library);
  std::string out, errors;
  ASSERT_EQ(testing::runVelmoraApart(dir.path, "ex.msp ex_ann.msp -p n --exit-codes=posix", out, errors),
            kSuccess);
  const std::string annotated = readFile(dir.file("ex_ann.msp"));
  ASSERT_EQ(std::system(("cd '" + dir.path.string() + "' && gzip -k ex.msp").c_str()), 0);
  // The two paths swapped: the library at the output would be lost.
  for (const char* output : {"ex.msp", "ex.msp.gz"}) {
    SCOPED_TRACE(output);
    const std::string before = readFile(dir.file(output));
    EXPECT_EQ(testing::runVelmoraApart(dir.path, std::string("ex_ann.msp ") + output +
                                                     " --exit-codes=posix", out, errors),
              kFailure);
    EXPECT_EQ(errors, "! " + std::string(output) +
                          " exists and its records carry no annotation: it looks like a library, "
                          "not an output. Give another output path, or --force to replace it.\n");
    EXPECT_EQ(readFile(dir.file(output)), before);
    EXPECT_FALSE(fs::exists(dir.file(std::string(output) + ".incomplete")));
  }
  // An output of an earlier run is replaced as before.
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "ex.msp ex_ann.msp -p n --exit-codes=posix", out, errors),
            kSuccess);
  EXPECT_EQ(readFile(dir.file("ex_ann.msp")), annotated);
  // Forced, the library is replaced; that its input carries annotations is said once.
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "ex_ann.msp ex.msp --force --exit-codes=posix", out,
                                     errors),
            kSuccess);
  EXPECT_EQ(errors, "! ex_ann.msp already carries annotations (the first at line 1): labels are "
                    "appended to them.\n");
  EXPECT_NE(readFile(dir.file("ex.msp")), library);
}

TEST(GuardedFiles, ARunThatSetsAsideEveryRecordFailsAndWritesNoOutput) {
  TempDir dir("guarded-none");
  dir.write("lib.msp", std::string(kRefusedLibrary) + kRefusedLibrary);
  std::string out, errors;
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp out.msp --skip-invalid -p n --exit-codes=posix",
                                     out, errors),
            kFailure);
  EXPECT_EQ(errors, "! no record of lib.msp was annotated: all 2 were set aside into "
                    "out.msp.rejected.msp; no output written.\n");
  EXPECT_FALSE(fs::exists(dir.file("out.msp")));
  EXPECT_EQ(readFile(dir.file("out.msp.rejected.msp")), std::string(kRefusedLibrary) + kRefusedLibrary);
}

// The value of a key in a summary file.
std::string summaryFileValue(const std::string& summary, const std::string& key) {
  const size_t at = summary.find("\n" + key + " ");
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size() + 2;
  return summary.substr(begin, summary.find('\n', begin) - begin);
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST(GuardedFiles, EveryOutputEndsAfterTheSameRecordForEveryThreadCount) {
  TempDir dir("guarded-full");
  std::string library;
  for (int i = 0; i < 400; ++i)
    library += "Name: PEPTIDEK/2\nComment: Mods=0 Parent=" + std::to_string(400 + i) +
               ".0\nNum peaks: 3\n147.1128 1000\n244.1656 300\n373.2082 200\n\n";
  dir.write("lib.msp", library);
  struct Case {
    const char* what;
    std::string args, before;
  };
  const Case cases[] = {
      // Nothing fits into the mzSpecLib file: nothing is written anywhere.
      {"mzSpecLib file on a full disk", "--mzspeclib /dev/full", "true"},
      // The files may grow to 24 blocks of 512 bytes: both stop at one record boundary.
      {"files of at most 12 kB", "--mzspeclib out.txt --stats out.tsv", "trap '' XFSZ; ulimit -f 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string first_output, first_standard, first_table, first_count;
    for (const char* threads : {"1", "2", "4", "16"}) {
      SCOPED_TRACE(threads);
      for (const char* name : {"out.msp", "out.txt", "out.tsv", "out.msp.summary"})
        fs::remove(dir.file(name));
      std::string out, errors;
      EXPECT_EQ(testing::runVelmoraApart(dir.path, "lib.msp out.msp --summary -p n --exit-codes=posix -t " +
                                                       std::string(threads) + " " + c.args,
                                         out, errors, c.before),
                kFailure);
      EXPECT_NE(errors.find(" are complete in every output.\n"), std::string::npos) << errors;
      const std::string output = readFile(dir.file("out.msp"));
      const std::string standard = c.args.find("/dev/full") == std::string::npos
                                       ? readFile(dir.file("out.txt"))
                                       : std::string();
      const std::string table = fs::exists(dir.file("out.tsv")) ? readFile(dir.file("out.tsv")) : "";
      const std::string count = summaryFileValue(readFile(dir.file("out.msp.summary")), "records-annotated");
      // The summary counts what the files hold.
      EXPECT_EQ(count, std::to_string(countOf(output, "Name: ")));
      if (!standard.empty()) {
        EXPECT_EQ(countOf(standard, "<Spectrum="), countOf(output, "Name: "));
        // The table: its header line and a row per record written.
        EXPECT_EQ(countOf(table, "\n"), countOf(output, "Name: ") + 1);
      }
      if (std::string(threads) == "1") {
        first_output = output;
        first_standard = standard;
        first_table = table;
        first_count = count;
        if (!standard.empty()) {
          EXPECT_GT(countOf(output, "Name: "), 0u);
        }
        EXPECT_LT(countOf(output, "Name: "), 400u);
      } else {
        EXPECT_EQ(output, first_output);
        EXPECT_EQ(standard, first_standard);
        EXPECT_EQ(table, first_table);
        EXPECT_EQ(count, first_count);
      }
    }
  }
}

// The system calls of a run, with the files of their descriptors; empty without strace.
std::vector<std::string> tracedCalls(const fs::path& dir, const std::string& args) {
  std::string out;
  if (testing::runProgram(dir, "strace", "-f -y -o trace.txt -e trace=fsync,rename,renameat,renameat2 '" +
                                             std::string(VELMORA_BINARY) + "' " + args,
                          out) != 0)
    return {};
  std::vector<std::string> calls;
  std::istringstream lines(readFile(dir / "trace.txt"));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  fs::remove(dir / "trace.txt");
  return calls;
}

TEST(GuardedFiles, EveryFileIsOnTheDiskBeforeItTakesItsName) {
  TempDir dir("guarded-sync");
  dir.write("lib.msp", kGuardedLibrary);
  const std::string folder = fs::canonical(dir.path).string();
  const std::vector<std::string> calls = tracedCalls(dir.path, "lib.msp " + kAllOutputs);
  if (calls.empty()) GTEST_SKIP() << "strace is not installed or may not trace here";
  for (const char* name : {"out.msp", "out.msp.log", "out.msp.rejected.msp", "out.msp.summary",
                           "out.txt", "out.html", "out.tsv"}) {
    SCOPED_TRACE(name);
    const std::string temp = folder + "/" + name + ".incomplete";
    const auto find = [&](size_t from, auto&& matches) {
      for (size_t i = from; i < calls.size(); ++i)
        if (matches(calls[i])) return i;
      return calls.size();
    };
    const size_t synced = find(0, [&](const std::string& call) {
      return call.find("fsync(") != std::string::npos && call.find("<" + temp + ">") != std::string::npos;
    });
    const size_t renamed = find(synced, [&](const std::string& call) {
      return call.find("rename") != std::string::npos &&
             call.find("\"" + std::string(name) + ".incomplete\"") != std::string::npos;
    });
    const size_t folder_synced = find(renamed, [&](const std::string& call) {
      return call.find("fsync(") != std::string::npos && call.find("<" + folder + ">") != std::string::npos;
    });
    EXPECT_LT(synced, calls.size());
    EXPECT_LT(renamed, calls.size());
    EXPECT_LT(folder_synced, calls.size());
  }
}

}  // namespace
}  // namespace velmora
