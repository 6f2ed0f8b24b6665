// Start-up of the real program: usage texts and statuses, the input and output path checks
// (including two names of one file), and the usage errors of the options.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::TempDir;

const char* kLibrary = "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n147.1128 1000\n\n";

TEST(Run, TooFewArgumentsPrintTheUsageTexts) {
  TempDir dir("run-usage");
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "only-one.msp", out), 255);
  EXPECT_EQ(out,
            "usage: Velmora [input.msp] [output.msp]\n"
            "example: Velmora \"C:\\test\\test.msp\" \"C:\\test\\test_annotated.msp\"\n"
            "example with options: Velmora \"C:\\test\\test.msp\" \"C:\\test\\test_annotated.msp\" "
            "-r 0.4Da -p n\nmass accuracy: default 20ppm. -r 0.4Da for low resolution spectra; you "
            "can use -r 10ppm or -r 5ppm for high resolution spectra.\nprint message: default is "
            "on. -p n for silent processing\n");
}

TEST(Run, MissingInputIsReportedWithoutBanner) {
  TempDir dir("run-missing");
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "absent.msp out.msp", out), 0);
  EXPECT_EQ(out, "Input: absent.msp\nOutput: out.msp\n! input absent.msp not found.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp")));
}

TEST(Run, TwoNamesOfOneFileAreRefusedAndTheLibraryKept) {
  TempDir dir("run-same");
  dir.write("lib.msp", kLibrary);
  std::filesystem::create_symlink("lib.msp", dir.file("link.msp"));
  const char* outputs[] = {"lib.msp", "./lib.msp", "link.msp"};
  for (const char* output : outputs) {
    std::string out;
    EXPECT_EQ(runVelmora(dir.path, std::string("lib.msp ") + output, out), 0) << output;
    EXPECT_EQ(out, "Input: lib.msp\nOutput: " + std::string(output) +
                       "\n! Input and output are the same. Please change the output file.\n");
    EXPECT_EQ(testing::readFile(dir.file("lib.msp")), kLibrary) << output;
  }
}

TEST(Run, BothPathMessagesCanAppear) {
  TempDir dir("run-both");
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "x.msp x.msp", out), 0);
  EXPECT_EQ(out, "Input: x.msp\nOutput: x.msp\n! input x.msp not found.\n"
                 "! Input and output are the same. Please change the output file.\n");
}

TEST(Run, FaultyOptionsAreUsageErrors) {
  TempDir dir("run-options");
  dir.write("lib.msp", kLibrary);
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp -r", out), 255);
  EXPECT_EQ(out, "Velmora: option -r needs a value.\n");
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp -r ppm20", out), 255);
  EXPECT_EQ(out, "Velmora: the -r value \"ppm20\" does not start with a number (examples: -r "
                 "0.4Da, -r 10ppm).\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp")));
}

TEST(Run, UnwritableOutputEndsTheRunWithFailure) {
  TempDir dir("run-unwritable");
  dir.write("lib.msp", kLibrary);
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp /nonexistent-dir/out.msp -p n", out), 0);
  EXPECT_EQ(runVelmora(dir.path, "lib.msp /nonexistent-dir/out.msp", out), 0);
  EXPECT_NE(out.find("!! /nonexistent-dir/out.msp can not open.\n"), std::string::npos);
}

TEST(Run, FullDiskIsReportedAsFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir("run-full");
  dir.write("lib.msp", kLibrary);
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp /dev/full", out), 0);
  EXPECT_NE(out.find("! /dev/full cannot be written (is the disk full?)"), std::string::npos);
}

TEST(Run, RecordWithoutCommentLineReadsBackAfterAnnotation) {
  // Read as unmodified, it gets a Comment line that says so: the output is a library again.
  TempDir dir("run-no-comment");
  dir.write("lib.msp", "Name: PEPTIDEK/2\nNum peaks: 1\n147.1128 1000\n\n");
  std::string out;
  ASSERT_EQ(runVelmora(dir.path, "lib.msp once.msp -p n", out), 1);
  EXPECT_EQ(testing::readFile(dir.file("once.msp")).rfind("Name: PEPTIDEK/2\nComment: Mods=0 Theo_mz=", 0),
            0u);
  EXPECT_EQ(runVelmora(dir.path, "once.msp twice.msp -p n", out), 1);
}

TEST(Run, RecordBeyondTheMemoryStopsTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
  // A glycan of 100,000 sub-compositions at charge 2 is within the limits and needs some
  // 160 MB.
  TempDir dir("run-memory");
  dir.write("lib.msp", std::string(kLibrary) +
                           "Name: LYSNMRI/2\nComment: Mods=1/3,N,G:G315H315\nNum peaks: 1\n"
                           "500.0 10\n\n");
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp", out, "ulimit -v 100000"), 0);
  EXPECT_NE(out.find("! line 6: not enough memory to annotate this record; the records before it "
                     "are complete.\n"),
            std::string::npos)
      << out;
  const std::string written = testing::readFile(dir.file("out.msp"));
  EXPECT_EQ(written.rfind("Name: PEPTIDEK/2\n", 0), 0u);
  EXPECT_EQ(written.find("Name: LYSNMRI"), std::string::npos);
}

}  // namespace
}  // namespace velmora
