// The real program short of memory: whatever runs out, the run ends with a message and a
// status, never by a signal or an uncaught exception.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::readFile;
using testing::runVelmora;
using testing::TempDir;

std::string exampleLibrary(int copies) {
  const std::string one =
      readFile(std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "examples" / "example.msp");
  std::string text;
  for (int i = 0; i < copies; ++i) text += one;
  return text;
}

// 16 threads with the report and the mzSpecLib file under address-space limits about the size
// of their malloc arenas (64 MB each): memory runs out in a thread's copy of the tables, in a
// record, in the report's figures or in the writer, depending on the limit.
TEST(MemoryLimits, ManyThreadsShortOfMemoryEndWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
  TempDir dir("memory-threads");
  dir.write("lib.msp", exampleLibrary(20));
  for (int kb = 932000; kb <= 1012000; kb += 8000) {
    std::string out;
    const int status = runVelmora(dir.path, "lib.msp out.msp -t 16 --report r.html --mzspeclib m.txt",
                                  out, "ulimit -v " + std::to_string(kb));
    ASSERT_TRUE(status == 0 || status == 1) << "ulimit -v " << kb << ": status " << status << "\n"
                                            << out;
    EXPECT_EQ(out.find("terminate called"), std::string::npos) << kb;
    if (status == 0) {
      EXPECT_NE(out.find("not enough memory"), std::string::npos) << kb << "\n" << out;
    }
  }
}

// A gzip bomb (300 MiB of zeros in 1.3 MB) and large inputs through a pipe, read whole, under
// an address-space limit below their size: refused with the size reached, never an abort.
TEST(MemoryLimits, InputLargerThanTheMemoryIsRefusedWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
  TempDir dir("memory-input");
  const std::string limit = "ulimit -v 200000";
  const struct {
    const char* command;
    const char* said;
  } cases[] = {
      {"Velmora bomb.gz out.msp -t 1",
       "! bomb.gz is gzip-compressed and its text does not fit in memory ("},
      {"cat bomb.gz | Velmora - out.msp -t 1",
       "! - is gzip-compressed and its text does not fit in memory ("},
      {"head -c 300M /dev/zero | Velmora - out.msp -t 1",
       "! - does not fit in memory ("},
  };
  std::string out;
  ASSERT_EQ(testing::runProgram(dir.path, "sh", "-c 'head -c 300M /dev/zero | gzip -1 > bomb.gz'", out), 0);
  for (const auto& c : cases) {
    std::string command = c.command;
    command.replace(command.find("Velmora"), 7, VELMORA_BINARY);
    // The shell's status is the program's, the last of the pipe.
    EXPECT_EQ(testing::runProgram(dir.path, "sh", "-c '" + command + "'", out, limit), 0)
        << c.command << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.command << "\n" << out;
    EXPECT_NE(out.find(" when no more memory could be had); "), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp"))) << c.command;
  }
}

// One record at the format check's limits (1,000 residues, charge 20, 100,000 peaks): at a wide
// tolerance it would make tens of millions of labels, gigabytes. It is not annotated, with a
// message that says why, within a 1 GB address space; --skip-invalid sets it aside and goes on.
TEST(MemoryLimits, ARecordPastItsBudgetIsNotAnnotated) {
#if defined(__SANITIZE_ADDRESS__)
  // No address-space limit under AddressSanitizer: the budget holds without one.
  const std::string limit = "true";
#else
  const std::string limit = "ulimit -v 1000000";
#endif
  TempDir dir("memory-record");
  const char residues[] = "ACDEFGHIKLMNPQRSTVWY";
  std::string sequence;
  for (int i = 0; i < 1000; ++i) sequence += residues[(i * 7 + i / 20) % 20];
  std::string record = "Name: " + sequence + "/20\nComment: Mods=0 Parent=5500.0\nNum peaks: 100000\n";
  char line[64];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(line, sizeof line, "%.4f\t%d\n", 100.0 + i * 0.019, 1 + (i * 37) % 10000);
    record += line;
  }
  dir.write("lib.msp", record + "\n" + "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n147.1128 1000\n\n");
  for (const char* tolerance : {"0.4Da", "10Da"}) {
    std::string out;
    EXPECT_EQ(runVelmora(dir.path, std::string("lib.msp out.msp -t 1 -r ") + tolerance, out, limit),
              0)
        << out;
    EXPECT_NE(out.find("! line 1: annotating this record would make more than 1048576 labels (1000 "
                       "residues at charge 20, 100000 peaks, a tolerance of "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("it is not annotated; a narrower tolerance or fewer peaks keep it within "
                       "bounds."),
              std::string::npos);
    EXPECT_EQ(runVelmora(dir.path, std::string("lib.msp kept.msp --skip-invalid -t 1 -r ") + tolerance,
                         out, limit),
              1)
        << out;
    EXPECT_EQ(readFile(dir.file("kept.msp")).rfind("Name: PEPTIDEK/2\n", 0), 0u);
    EXPECT_EQ(readFile(dir.file("kept.msp.rejected.msp")), record + "\n");
  }
}

}  // namespace
}  // namespace velmora
