// The library read from any kind of input on the real program: a regular file, standard input
// ("-" and /dev/stdin) from a file or a pipe, and a FIFO give the same output; a UTF-8
// byte-order mark is skipped and UTF-16 text is refused with its encoding named. The output "-"
// (or /dev/stdout) is standard output, and then every console text goes to standard error.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::TempDir;

const std::string kLibrary =
    "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 2\n147.1128 1000\n244.1656 300\n\n"
    "Name: AK/1\nComment: Mods=0\nNum peaks: 1\n147.1128 10\n\n";

std::string annotatedFromFile(const TempDir& dir) {
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp plain.msp -p n", out), 1) << out;
  return testing::readFile(dir.file("plain.msp"));
}

TEST(InputSources, EveryKindOfInputGivesTheSameOutput) {
  struct Case {
    const char* what;
    const char* before;  // shell command run first
    const char* input;   // the input argument and its redirection
  };
  const Case cases[] = {
      {"standard input from a file", "", "- out.msp -p n < lib.msp"},
      {"standard input from a pipe", "mkfifo pipe && (cat lib.msp > pipe &)",
       "- out.msp -p n < pipe"},
      {"/dev/stdin from a pipe", "mkfifo pipe && (cat lib.msp > pipe &)",
       "/dev/stdin out.msp -p n < pipe"},
      {"a FIFO named as input", "mkfifo pipe && (cat lib.msp > pipe &)", "pipe out.msp -p n"},
      {"a UTF-8 byte-order mark", "printf '\\357\\273\\277' | cat - lib.msp > bom.msp",
       "bom.msp out.msp -p n"},
  };
  for (const Case& c : cases) {
    TempDir dir("input");
    dir.write("lib.msp", kLibrary);
    const std::string expected = annotatedFromFile(dir);
    ASSERT_NE(expected.find("Name: AK/1"), std::string::npos);
    std::string out;
    EXPECT_EQ(runVelmora(dir.path, c.input, out, c.before), 1) << c.what << "\n" << out;
    EXPECT_EQ(testing::readFile(dir.file("out.msp")), expected) << c.what;
  }
}

TEST(InputSources, StandardOutputHoldsOnlyTheLibrary) {
  const char* cases[] = {"lib.msp -", "lib.msp - -p n", "lib.msp /dev/stdout -p n",
                         "- - -p n < lib.msp"};
  for (const char* args : cases) {
    TempDir dir("stdout");
    dir.write("lib.msp", kLibrary);
    const std::string expected = annotatedFromFile(dir);
    std::string out, errors;
    EXPECT_EQ(testing::runVelmoraApart(dir.path, args, out, errors), 1) << args << errors;
    EXPECT_EQ(out, expected) << args;
    EXPECT_NE(errors.find("Tolerance: 20 ppm"), std::string::npos) << args << errors;
    EXPECT_FALSE(std::filesystem::exists(dir.file("-"))) << args;
    EXPECT_FALSE(std::filesystem::exists(dir.file("-.log"))) << args;
  }
}

TEST(InputSources, Utf16IsRefusedWithItsEncodingNamed) {
  const auto interleaved = [](bool nul_first) {
    std::string text;
    for (char c : kLibrary) {
      if (nul_first) text += '\0';
      text += c;
      if (!nul_first) text += '\0';
    }
    return text;
  };
  const std::pair<std::string, const char*> cases[] = {
      {"\xff\xfe" + interleaved(false), "UTF-16 text (little-endian, with a byte-order mark)"},
      {"\xfe\xff" + interleaved(true), "UTF-16 text (big-endian, with a byte-order mark)"},
      {interleaved(false), "UTF-16 text (little-endian, NUL bytes between the characters)"},
      {interleaved(true), "UTF-16 text (big-endian, NUL bytes before the characters)"},
  };
  for (const auto& [text, named] : cases) {
    TempDir dir("utf16");
    dir.write("lib.msp", text);
    std::string out;
    EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp", out), 0) << named;
    EXPECT_NE(out.find(std::string("! lib.msp is ") + named + "; save it as UTF-8."),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp"))) << named;
  }
}

}  // namespace
}  // namespace velmora
