// The annotator's command line: tolerance and message options, and the usage errors.

#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "shell/context.h"

namespace velmora {
namespace {

struct ArgsCase {
  std::vector<std::string> args;
  CommandLineResult result;
  double tolerance;
  int use_ppm;
  const char* unit;
  int verbose;
};

TEST(CommandLine, OptionsSetTheToleranceAndMessages) {
  const ArgsCase cases[] = {
      {{"in.msp", "out.msp"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "0.4Da"}, CommandLineResult::kRun, 0.4, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "10ppm"}, CommandLineResult::kRun, 10.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "0.4"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "0.4DaDa"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "0.4Da", "-r", "10ppm"}, CommandLineResult::kRun, 10.0, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "10ppm", "-r", "0.4Da"}, CommandLineResult::kRun, 0.4, 0, "", 1},
      {{"in.msp", "out.msp", "-p", "y"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-p", "n"}, CommandLineResult::kRun, 20.0, 1, "ppm", 0},
      {{"in.msp", "out.msp", "-x", "-p", "-r"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp"}, CommandLineResult::kUsage, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-p"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "Da0.4"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      // not a tolerance: not a finite number, or below zero
      {{"in.msp", "out.msp", "-r", "nanppm"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "infDa"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "1e999ppm"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "-1Da"}, CommandLineResult::kBadOption, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "0Da"}, CommandLineResult::kRun, 0.0, 0, "", 1},
  };
  for (const auto& c : cases) {
    AnnotatorContext ctx;
    std::string error;
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(readCommandLine(c.args, ctx, error), c.result) << shown;
    EXPECT_DOUBLE_EQ(ctx.tolerance, c.tolerance) << shown;
    EXPECT_EQ(ctx.use_ppm, c.use_ppm) << shown;
    EXPECT_EQ(ctx.tolerance_unit, c.unit) << shown;
    EXPECT_EQ(ctx.verbose, c.verbose) << shown;
    EXPECT_EQ(error.empty(), c.result != CommandLineResult::kBadOption) << shown;
  }
}

TEST(CommandLine, PathsOfAnyLengthAreKept) {
  AnnotatorContext ctx;
  std::string error;
  const std::string long_path(3000, 'a');
  ASSERT_EQ(readCommandLine({long_path, "out.msp"}, ctx, error), CommandLineResult::kRun);
  EXPECT_EQ(ctx.input_path, long_path);
}

}  // namespace
}  // namespace velmora
