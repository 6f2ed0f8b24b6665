// velmora-split on its own: usage errors, the folder it writes into, how the records are
// shared out, and a library that one run would refuse, which gives no part and that run's
// messages.

#include <gtest/gtest.h>

#include <filesystem>

#include "shards/tests/split_libraries.h"
#include "library/part_line.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::record;
using testing::runProgram;
using testing::runProgramApart;
using testing::runVelmora;
using testing::TempDir;
using testing::kFailureStatus;
using testing::kUsageStatus;

// Each case expects the usage status, its own message, the usage line and no folder. A count of -1
// starts with a dash, so it is reported as an unknown option and not as a bad number; 0 and 10001
// lie just outside the accepted range.
TEST(Split, FaultyArgumentsAreUsageErrors) {
  TempDir dir("split-usage");
  dir.write("lib.msp", testing::kCleanLibrary);
  const std::pair<const char*, const char*> cases[] = {
      {"", "give the library, the number of parts and the folder."},
      {"lib.msp 3", "give the library, the number of parts and the folder."},
      {"lib.msp 3 parts extra", "give the library, the number of parts and the folder."},
      {"lib.msp 0 parts", "the number of parts is a whole number from 1 to 10000, not \"0\"."},
      {"lib.msp x parts", "not \"x\"."},
      {"lib.msp 3x parts", "not \"3x\"."},
      {"lib.msp +3 parts", "not \"+3\"."},
      {"lib.msp 10001 parts", "not \"10001\"."},
      {"lib.msp -1 parts", "unknown option \"-1\"."},
      {"lib.msp 3 parts --skip", "unknown option \"--skip\"."},
  };
  for (const auto& [args, message] : cases) {
    std::string out;
    EXPECT_EQ(runProgram(dir.path, VELMORA_SPLIT_BINARY, args, out), kUsageStatus) << args;
    EXPECT_NE(out.find(message), std::string::npos) << args << "\n" << out;
    EXPECT_NE(out.find("usage: velmora-split <library.msp> <parts> <folder>"), std::string::npos);
    // The cases share one directory, so a folder left behind by one of them would fail the later
    // ones too.
    EXPECT_FALSE(fs::exists(dir.file("parts"))) << args;
  }
  std::string out;
  EXPECT_EQ(runProgram(dir.path, VELMORA_SPLIT_BINARY, "lib.msp 0 parts --exit-codes=posix", out), 2);
}

// Velmora's log of a run on the library, which a refused split repeats.
std::string singleRunLog(const TempDir& dir, const std::string& options) {
  // The caller's test also fails when this run succeeds or leaves single.msp behind, since its log
  // serves as the expected text only for a library that Velmora refuses.
  std::string console;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp single.msp " + options, console), kFailureStatus);
  EXPECT_FALSE(fs::exists(dir.file("single.msp")));
  return readFile(dir.file("single.msp.log"));
}

// The expected messages are not written out here but taken from the log of a Velmora run with the
// same library and options, so their wording can change without touching this test. The empty
// library is refused with and without --skip-invalid.
TEST(Split, ALibraryOneRunRefusesGivesItsMessagesAndNoPart) {
  const std::pair<std::string, const char*> cases[] = {
      {testing::kMixedLibrary, ""},
      {"", ""},
      {"", "--skip-invalid"},
      {"a table, not a library\n", "--skip-invalid"},
  };
  for (const auto& [library, options] : cases) {
    SCOPED_TRACE(library + options);
    TempDir dir("split-refused");
    dir.write("lib.msp", library);
    const std::string log = singleRunLog(dir, options);
    // With an empty log the comparison below would pass without a single message having been
    // repeated.
    EXPECT_FALSE(log.empty());
    std::string out, errors;
    EXPECT_EQ(runProgramApart(dir.path, VELMORA_SPLIT_BINARY, "lib.msp 3 parts " + std::string(options),
                              out, errors),
              kFailureStatus);
    EXPECT_EQ(errors, log + "velmora-split: no parts written.\n");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fs::exists(dir.file("parts")));
  }
}

TEST(Split, TheFolderIsNewOrEmpty) {
  TempDir dir("split-folder");
  dir.write("lib.msp", testing::kCleanLibrary);
  fs::create_directories(dir.file("full"));
  dir.write("full/old.msp", "x");
  dir.write("file", "x");
  const std::pair<const char*, const char*> cases[] = {
      {"full", "! full is not empty: the parts go into a new or empty folder.\n"},
      {"file", "! file exists and is no folder.\n"},
  };
  for (const auto& [folder, message] : cases) {
    std::string out;
    EXPECT_EQ(runProgram(dir.path, VELMORA_SPLIT_BINARY, "lib.msp 2 " + std::string(folder), out),
              kFailureStatus);
    EXPECT_EQ(out, message + std::string("velmora-split: no parts written.\n"));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("full")), fs::directory_iterator()), 1);
  std::string out;
  EXPECT_EQ(runProgram(dir.path, VELMORA_SPLIT_BINARY, "absent.msp 2 parts", out), kFailureStatus);
  EXPECT_EQ(out, "! input absent.msp not found.\nvelmora-split: no parts written.\n");
}

// Eight records in three parts make 2 each with 2 left over, so parts 1 and 2 take 3 records and
// part 3 takes 2. The header is 1 line and each record 7, hence lines-before is 1 + 3 * 7 = 22 for
// part 2 and 1 + 6 * 7 = 43 for part 3.
TEST(Split, RecordsAreSharedOutInOrderTheFirstPartsTakingOneMore) {
  TempDir dir("split-shares");
  std::string library = "header\n";
  for (int i = 0; i < 8; ++i) library += record("PEPTIDEK/" + std::to_string(i % 3 + 1), "Mods=0");
  dir.write("lib.msp", library);
  fs::create_directories(dir.file("parts"));  // empty: taken
  std::string out;
  // Status 1 is success in the default convention. The assertion ends the test on a failure
  // because the reads below need the part files.
  ASSERT_EQ(runProgram(dir.path, VELMORA_SPLIT_BINARY, "lib.msp 3 parts", out), 1) << out;
  EXPECT_EQ(out, "velmora-split: 8 records of lib.msp in 3 parts, parts/part-1.msp to parts/part-3.msp\n");
  const std::string first = readFile(dir.file("parts/part-1.msp"));
  // The 16 characters after "library=" come from part 1 and are then expected in the other parts
  // and in part 10 of the second run, which splits the same library.
  const std::string fingerprint = " library=" + first.substr(first.find("library=") + 8, 16);
  const std::string expected[] = {
      "#velmora-part 1/3 first=0 records=3 total=8 lines-before=1",
      "#velmora-part 2/3 first=3 records=3 total=8 lines-before=22",
      "#velmora-part 3/3 first=6 records=2 total=8 lines-before=43",
  };
  std::string joined;
  for (int k = 1; k <= 3; ++k) {
    const std::string part = readFile(dir.file("parts/part-" + std::to_string(k) + ".msp"));
    // The first line feed ends the part's own line; the text fingerprint covers only what follows
    // it.
    const size_t feed = part.find('\n');
    EXPECT_EQ(part.substr(0, feed),
              expected[k - 1] + fingerprint + " text=" + libraryFingerprint(part.substr(feed + 1)));
    joined += part.substr(feed + 1);
  }
  EXPECT_EQ(joined, library.substr(7));  // the records byte for byte, without the header
  // With more parts than records, parts 9 and 10 stay without one. Part 10 is still written as its
  // single line, with all 8 records and 1 + 8 * 7 = 57 lines before it.
  EXPECT_EQ(runProgram(dir.path, VELMORA_SPLIT_BINARY, "lib.msp 10 more", out), 1) << out;
  EXPECT_NE(out.find("velmora-split: parts 9 to 10 hold no record\n"), std::string::npos) << out;
  EXPECT_EQ(readFile(dir.file("more/part-10.msp")),
            "#velmora-part 10/10 first=8 records=0 total=8 lines-before=57" + fingerprint +
                " text=" + libraryFingerprint("") + "\n");
}

}  // namespace
}  // namespace velmora
