// velmora-merge refuses parts that do not make one library's run: missing, out of order, of
// another library or another tolerance, changed since their run, or without their summary,
// log or set-aside records. It then writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "shards/tests/split_libraries.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runProgram, testing::runVelmora;
using testing::TempDir;
using testing::kFailureStatus;
using testing::kUsageStatus;

// Replaces the first occurrence only. Binary mode keeps the other bytes as they are, and with
// `from` and `to` of one length the file size stays the same.
void replaceInFile(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = readFile(path);
  const size_t at = text.find(from);
  // A missing text fails the test instead of leaving the file unchanged. The assertion leaves this
  // helper only; the calling case still runs its merge.
  ASSERT_NE(at, std::string::npos) << path << ": " << from;
  text.replace(at, from.size(), to);
  // The stream is a temporary, closed at the end of the statement, so the merge that follows reads
  // the complete file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Case {
  // Names the case in failure messages and also selects the output path in the loop below, so
  // rewording one of the three "the output ..." texts changes what that case tests.
  const char* what;
  std::function<void(const fs::path&)> change;  // of the folder's files, before the merge
  // The part outputs as given on the merge's command line, relative to the case's folder.
  std::string parts;
  // Looked for anywhere in the console output, so a case can leave out the sizes or fingerprints
  // that a message contains.
  std::string message;
};

// Has to be the text annotatedSplit returns for folder "a" and 3 parts; the test asserts this
// before using it.
const std::string kParts = "a/part-1.msp a/part-2.msp a/part-3.msp";

// The annotated parts are made once in `base`, and each case spoils a copy of them, so cases do
// not affect one another. The closing merge of the untouched `base` succeeds, which shows that the
// refusals come from the changes and not from the parts themselves.
TEST(Merge, PartsThatDoNotMakeOneRunAreRefused) {
  // a/: the mixed library in 3 parts, each with a log and set-aside records; b/: another
  // library in 3 parts; a/whole.msp: the mixed library annotated whole.
  TempDir base("merge-base");
  base.write("lib.msp", testing::kMixedLibrary);
  // Twice the clean library is 4 records, enough for each of the 3 parts to hold one.
  base.write("other.msp", testing::kCleanLibrary + testing::kCleanLibrary);
  ASSERT_EQ(testing::annotatedSplit(base.path, "lib.msp", 3, "--skip-invalid", "a"), kParts);
  testing::annotatedSplit(base.path, "other.msp", 3, "--skip-invalid", "b");
  std::string console;
  // This run also writes a summary, so the "no part" case is refused for the absent part line and
  // not for a missing summary.
  ASSERT_EQ(runVelmora(base.path, "lib.msp a/whole.msp --summary -p n --skip-invalid", console), 1);
  // Cases below change or remove these three files. Without this check, removing a file that was
  // never there would pass silently and the case would show nothing.
  ASSERT_TRUE(fs::exists(base.file("a/part-1.msp.log")));
  ASSERT_TRUE(fs::exists(base.file("a/part-1.msp.rejected.msp")));
  ASSERT_TRUE(fs::exists(base.file("a/part-2.msp.log")));

  // For the cases where only the command line is at fault.
  const auto none = [](const fs::path&) {};
  // The "size kept" cases swap texts of equal length ("Name: " for "Name:\t", 6 bytes each; "! "
  // for "!!", 2 bytes each), so comparing sizes cannot reveal them and the fingerprint has to.
  // "output changed" appends one byte and is caught by its size.
  const Case cases[] = {
      {"out of order", none, "a/part-2.msp a/part-1.msp a/part-3.msp",
       "! a/part-2.msp is part 2 of 3, given in place 1: give the parts in order 1 to 3.\n"},
      {"one missing", none, "a/part-1.msp a/part-2.msp",
       "! a/part-1.msp is part 1 of 3, but 2 parts were given: give every part, in order.\n"},
      {"one twice", none, "a/part-1.msp a/part-1.msp a/part-3.msp",
       "! a/part-1.msp is part 1 of 3, given in place 2: give the parts in order 1 to 3.\n"},
      {"of another library", none, "a/part-1.msp b/part-2.msp a/part-3.msp",
       "! b/part-2.msp is a part of another library than a/part-1.msp.\n"},
      {"no part", none, "a/whole.msp",
       "! a/whole.msp was not annotated from a part that velmora-split wrote (its input had no "
       "part line).\n"},
      {"the output a part", none, kParts,
       "! the part a/part-2.msp and the output a/part-2.msp are one file; give another path.\n"},
      {"the output a part's log", none, kParts,
       "! the part's log a/part-1.msp.log and the output a/part-1.msp.log are one file; give "
       "another path.\n"},
      {"the output in a missing folder", none, kParts,
       "! nofolder/out.msp.incomplete, the temporary file of nofolder/out.msp, cannot be made: No "
       "such file or directory.\n"},
      {"summary missing", [](const fs::path& d) { fs::remove(d / "a/part-2.msp.summary"); }, kParts,
       "! a/part-2.msp.summary not found: annotate the part with Velmora --summary.\n"},
      {"summary cut short",
       [](const fs::path& d) { fs::resize_file(d / "a/part-2.msp.summary", 100); }, kParts,
       "! a/part-2.msp.summary is no run summary: its last line has no line feed (is it cut "
       "short?).\n"},
      {"summary of a failed run",
       [](const fs::path& d) { replaceInFile(d / "a/part-3.msp.summary", "finished 1", "finished 0"); },
       kParts,
       "! the Velmora run on a/part-3.msp did not succeed (see a/part-3.msp.log); annotate the "
       "part again.\n"},
      {"a record less read",
       [](const fs::path& d) { replaceInFile(d / "a/part-3.msp.summary", "records-read 2", "records-read 1"); },
       kParts, "! a/part-3.msp read 1 records where its part holds 2: the part file was changed or cut.\n"},
      {"output changed",
       [](const fs::path& d) { std::ofstream(d / "a/part-3.msp", std::ios::app) << "x"; }, kParts,
       "but its run wrote"},
      {"output changed, its size kept",
       [](const fs::path& d) { replaceInFile(d / "a/part-3.msp", "Name: ", "Name:\t"); }, kParts,
       "! a/part-3.msp is not the output its run wrote (its fingerprint is "},
      {"log changed, its size kept",
       [](const fs::path& d) { replaceInFile(d / "a/part-2.msp.log", "! ", "!!"); }, kParts,
       "! a/part-2.msp.log is missing or not the log its run wrote ("},
      {"set-aside records changed, their size kept",
       [](const fs::path& d) { replaceInFile(d / "a/part-1.msp.rejected.msp", "Name: ", "Name:\t"); }, kParts,
       "! a/part-1.msp.rejected.msp is missing or not as its run wrote it ("},
      {"log missing", [](const fs::path& d) { fs::remove(d / "a/part-2.msp.log"); }, kParts,
       "! a/part-2.msp.log is missing or not the log its run wrote ("},
      {"set-aside records missing",
       [](const fs::path& d) { fs::remove(d / "a/part-1.msp.rejected.msp"); }, kParts,
       "! a/part-1.msp.rejected.msp is missing or not as its run wrote it ("},
      {"another tolerance",
       [](const fs::path& d) {
         std::string out;
         // Annotates part 2 again over its old output, so that its files agree with its new
         // summary and the tolerance alone sets it apart from part 1, which ran without -r.
         EXPECT_EQ(runVelmora(d, "a/parts/part-2.msp a/part-2.msp -r 10ppm --summary -p n --skip-invalid", out), 1);
       },
       kParts, "! a/part-2.msp was annotated at 10 ppm, a/part-1.msp at 20 ppm.\n"},
      {"without --skip-invalid",
       [](const fs::path& d) {
         std::string out;
         // Uses the clean library because none of its records is refused: the run succeeds without
         // --skip-invalid, and the option is the only difference left.
         EXPECT_EQ(runVelmora(d, "b/parts/part-3.msp b/part-3.msp --summary -p n", out), 1);
       },
       "b/part-1.msp b/part-2.msp b/part-3.msp",
       "! b/part-3.msp was annotated without --skip-invalid, b/part-1.msp with it.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("merge-refused");
    fs::copy(base.path, dir.path, fs::copy_options::recursive);
    c.change(dir.path);
    const std::string what = c.what;
    const std::string output = what == "the output a part"         ? "a/part-2.msp"
                               : what == "the output a part's log" ? "a/part-1.msp.log"
                               : what == "the output in a missing folder" ? "nofolder/out.msp"
                                                                   : "out.msp";
    // Read after the change and before the merge, so that it holds what a refused merge must leave
    // in place. It is empty where no such file exists, as with "nofolder".
    const std::string before = fs::exists(dir.file(output)) ? readFile(dir.file(output)) : "";
    std::string out;
    EXPECT_EQ(runProgram(dir.path, VELMORA_MERGE_BINARY, output + " " + c.parts, out), kFailureStatus);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("velmora-merge: nothing written.\n"), std::string::npos) << out;
    // `base` has none of these names while the loop runs, so one found here was written by the
    // merge. The .incomplete name covers a temporary file left behind.
    for (const char* name : {"out.msp", "out.msp.incomplete", "out.msp.log", "out.msp.rejected.msp"})
      EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    // Where the output path is itself a part or a part's log, the refused merge must not have
    // touched that file.
    if (output != "out.msp" && fs::exists(dir.file(output))) {
      EXPECT_EQ(readFile(dir.file(output)), before);
    }
  }
  std::string out;
  // Has to stay after the loop: it writes out.msp into `base`, and later copies would carry that
  // file into the checks for absent output.
  EXPECT_EQ(runProgram(base.path, VELMORA_MERGE_BINARY, "out.msp " + kParts, out), 1) << out;
}

// No arguments, an output without parts, and an option --parts. The folder is empty, so a.msp does
// not exist; the usage status, 255 and not the 0 of a refused merge, shows that the arguments are
// judged before the parts.
TEST(Merge, FaultyArgumentsAreUsageErrors) {
  TempDir dir("merge-usage");
  for (const char* args : {"", "out.msp", "out.msp a.msp --parts"}) {
    std::string out;
    EXPECT_EQ(runProgram(dir.path, VELMORA_MERGE_BINARY, args, out), kUsageStatus) << args;
    EXPECT_NE(out.find("usage: velmora-merge <output.msp> <part 1 output> ..."), std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace velmora
