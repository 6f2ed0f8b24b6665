// A library split, each part annotated by the real Velmora with --summary, and the parts
// merged give what one Velmora run on the whole library gives: the output, the log and the
// set-aside records byte for byte, and the closing summary but for its time.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "shards/tests/split_libraries.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runProgram;
using testing::runVelmora;
using testing::TempDir;
using testing::kCleanLibrary, testing::kMixedLibrary;

std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

void writeGzip(const fs::path& path, const std::string& text) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  gzclose(file);
}

// From "Summary:" to the end, without the Time line.
std::string closingSummary(const std::string& console) {
  std::string text = console.substr(std::min(console.find("Summary:"), console.size()));
  const size_t time = text.find("Time: ");
  if (time != std::string::npos) text.erase(time, text.find('\n', time) + 1 - time);
  return text;
}

// "a/p1 a/p2" as seen from a folder below: "../a/p1 ../a/p2".
std::string joinedPaths(const std::string& paths) {
  std::string out = "../";
  for (char c : paths) out += c == ' ' ? std::string(" ../") : std::string(1, c);
  return out;
}

struct Case {
  const char* what;
  std::string library;
  int parts;
  const char* options;
  bool gzip;
  // Quality filters of the runs, and whether they write the per-record table.
  const char* filters = "";
  bool stats = false;
};

const Case kCases[] = {
    {"warnings, refused records and a failed annotation", kMixedLibrary, 3, "--skip-invalid", false},
    {"every record a part of its own", kMixedLibrary, 8, "--skip-invalid", false},
    {"more parts than records", kCleanLibrary, 4, "", false},
    {"gzip input with CR LF line ends", withCrLf(kMixedLibrary), 2, "--skip-invalid", true},
    {"quality filters and the per-record table", kMixedLibrary, 3, "--skip-invalid", false,
     "--min-coverage 0.6 --max-precursor-error 30", true},
};

TEST(SplitMerge, PartsMergedGiveWhatOneRunGives) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir("split-merge");
    const std::string library = c.gzip ? "lib.msp.gz" : "lib.msp";
    if (c.gzip) writeGzip(dir.file(library), c.library);
    else dir.write(library, c.library);
    const std::string options = c.options;
    fs::create_directories(dir.file("one"));
    fs::create_directories(dir.file("joined"));

    std::string single;
    const std::string filters = c.filters;
    ASSERT_EQ(runVelmora(dir.file("one"), "../" + library + " out.msp " + options + " " + filters +
                                              (c.stats ? " --stats out.tsv" : ""),
                         single),
              1)
        << single;
    const std::string outputs =
        testing::annotatedSplit(dir.path, library, c.parts, options, "annotated",
                                filters + (c.stats ? " --stats annotated/part-%k.tsv" : ""));
    for (int k = 1; k <= c.parts; ++k)
      EXPECT_EQ(readFile(dir.file("annotated/parts/part-" + std::to_string(k) + ".msp"))
                    .rfind("#velmora-part " + std::to_string(k) + "/", 0),
                0u);
    std::string console;
    ASSERT_EQ(runProgram(dir.file("joined"), VELMORA_MERGE_BINARY,
                         "out.msp " + joinedPaths(outputs) + (c.stats ? " --stats out.tsv" : ""), console),
              1)
        << console;

    for (const char* name :
         {"out.msp", "out.msp.log", "out.msp.rejected.msp", "out.msp.filtered.msp", "out.tsv"}) {
      SCOPED_TRACE(name);
      ASSERT_EQ(fs::exists(dir.file("joined") / name), fs::exists(dir.file("one") / name));
      EXPECT_EQ(readFile(dir.file("joined") / name), readFile(dir.file("one") / name));
    }
    EXPECT_EQ(closingSummary(console), closingSummary(single));
  }
  // The cases show what they are meant to: messages, set-aside records, a log.
  TempDir dir("split-merge-check");
  dir.write("lib.msp", kMixedLibrary);
  std::string console;
  runVelmora(dir.path, "lib.msp out.msp --skip-invalid", console);
  EXPECT_NE(console.find("Set aside: 3 records"), std::string::npos) << console;
  const std::string log = readFile(dir.file("out.msp.log"));
  EXPECT_NE(log.find("! line 11: theoretical m/z="), std::string::npos) << log;
  EXPECT_NE(log.find("! line 17 Name: PEPTXDEK/2"), std::string::npos) << log;
  // and records that the filters remove, with the hints on the precursor warnings.
  runVelmora(dir.path, "lib.msp out.msp --skip-invalid --min-coverage 0.6 --max-precursor-error 30", console);
  EXPECT_NE(console.find("Filtered: "), std::string::npos) << console;
  EXPECT_TRUE(fs::exists(dir.file("out.msp.filtered.msp")));
  EXPECT_NE(console.find("Hint: precursor warnings by cause: "), std::string::npos) << console;
}

// A library whose every record is refused: one run fails and writes only the records set
// aside; its parts each succeed (a part may hold only such records), and their merge fails as
// the single run does, with the same set-aside file and no output.
TEST(SplitMerge, PartsThatAnnotateNoRecordFailAsOneRunDoes) {
  TempDir dir("split-merge-none");
  const std::string library = testing::record("PEPTXDEK/2", "Mods=0") + testing::record("PEPTIDEK/2", "Mods=1/3,C,CAM");
  dir.write("lib.msp", library);
  fs::create_directories(dir.file("one"));
  fs::create_directories(dir.file("joined"));
  std::string single, console;
  EXPECT_EQ(runVelmora(dir.file("one"), "../lib.msp out.msp --skip-invalid", single),
            testing::kFailureStatus);
  const std::string outputs = testing::annotatedSplit(dir.path, "lib.msp", 2, "--skip-invalid", "annotated");
  EXPECT_EQ(runProgram(dir.file("joined"), VELMORA_MERGE_BINARY, "out.msp " + joinedPaths(outputs), console),
            testing::kFailureStatus);
  EXPECT_NE(console.find("! no record of the parts was annotated: all 2 were set aside into "
                         "out.msp.rejected.msp; no output written.\n"),
            std::string::npos)
      << console;
  for (const char* where : {"one", "joined"}) {
    EXPECT_FALSE(fs::exists(dir.file(where) / "out.msp")) << where;
    EXPECT_EQ(readFile(dir.file(where) / "out.msp.rejected.msp"), library) << where;
  }
}

// A merged gzip output is compressed as one run compresses it (members of whole records that
// depend on the text alone), so it is that run's file byte for byte.
TEST(SplitMerge, MergedGzipOutputIsTheSingleRunsFile) {
  TempDir dir("split-merge-gzip");
  std::string library;
  while (library.size() < (size_t{3} << 20)) library += kCleanLibrary;
  dir.write("lib.msp", library);
  std::string console;
  ASSERT_EQ(runVelmora(dir.path, "lib.msp one.msp.gz -p n -t 3", console), 1) << console;
  const std::string outputs = testing::annotatedSplit(dir.path, "lib.msp", 3, "", "annotated");
  fs::create_directories(dir.file("joined"));
  ASSERT_EQ(runProgram(dir.file("joined"), VELMORA_MERGE_BINARY, "out.msp.gz " + joinedPaths(outputs),
                       console),
            1)
      << console;
  const std::string one = readFile(dir.file("one.msp.gz"));
  EXPECT_GT(one.size(), size_t{50000});
  EXPECT_TRUE(one == readFile(dir.file("joined") / "out.msp.gz"));
}

}  // namespace
}  // namespace velmora
