// The annotator's command line: tolerance and message options, help and version, the exit
// status convention, and the usage errors.

#include <gtest/gtest.h>

#include "chemistry/annotator_context.h"
#include "shell/command_line.h"

namespace velmora {
namespace {

// One row of the table below: an argument list, the result readCommandLine must give for it, and
// the settings it must leave in the context. The settings are compared on every row, including
// those that end in kUsage.
struct ArgsCase {
  std::vector<std::string> args;
  CommandLineResult result;
  double tolerance;
  // 1 when the value counts as ppm, 0 when it counts as Da. It goes together with unit, which is
  // "ppm" in the first case and empty in the second.
  int use_ppm;
  const char* unit;
  int verbose;
};

TEST(CommandLine, OptionsSetTheToleranceAndMessages) {
  const ArgsCase cases[] = {
      {{"in.msp", "out.msp"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", "0.4Da"}, CommandLineResult::kRun, 0.4, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "10ppm"}, CommandLineResult::kRun, 10.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-r", ".5Da"}, CommandLineResult::kRun, 0.5, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "0.4Da", "-r", "10ppm"}, CommandLineResult::kRun, 10.0, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "10ppm", "-r", "0.4Da"}, CommandLineResult::kRun, 0.4, 0, "", 1},
      {{"in.msp", "out.msp", "-p", "y"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp", "out.msp", "-p", "n"}, CommandLineResult::kRun, 20.0, 1, "ppm", 0},
      {{"in.msp", "out.msp", "-r", "0Da"}, CommandLineResult::kRun, 0.0, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "10Da"}, CommandLineResult::kRun, 10.0, 0, "", 1},
      {{"in.msp", "out.msp", "-r", "10000ppm"}, CommandLineResult::kRun, 10000.0, 1, "ppm", 1},
      // options may come before the paths too
      {{"-r", "5ppm", "-p", "n", "in.msp", "out.msp"}, CommandLineResult::kRun, 5.0, 1, "ppm", 0},
      {{"in.msp", "out.msp", "--exit-codes=posix"}, CommandLineResult::kRun, 20.0, 1, "ppm", 1},
      {{"in.msp"}, CommandLineResult::kUsage, 20.0, 1, "ppm", 1},
      {{"in.msp", "-p", "n"}, CommandLineResult::kUsage, 20.0, 1, "ppm", 0},
  };
  for (const auto& c : cases) {
    // Context and options are new for each row; a tolerance left over from the row before would
    // otherwise stand where the defaults are expected.
    AnnotatorContext ctx;
    ShellOptions options;
    std::string error;
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(readCommandLine(c.args, ctx, options, error), c.result) << shown;
    EXPECT_DOUBLE_EQ(ctx.tolerance.value, c.tolerance) << shown;
    EXPECT_EQ(ctx.tolerance.ppm, c.use_ppm) << shown;
    EXPECT_EQ(ctx.tolerance_unit, c.unit) << shown;
    EXPECT_EQ(ctx.verbose, c.verbose) << shown;
    // This holds for the kUsage rows too: a missing path is reported through the result alone,
    // without an error text.
    EXPECT_TRUE(error.empty()) << shown;
    // With a kUsage result one path is missing, so the paths are compared for complete command
    // lines alone.
    if (c.result == CommandLineResult::kRun) {
      EXPECT_EQ(ctx.input_path, "in.msp");
      EXPECT_EQ(ctx.output_path, "out.msp");
    }
  }
}

// Each row adds its options to two valid paths, so the fault can only come from the options;
// "third.msp" is faulty because it is a third path. The message is matched in pieces, the part
// that names the argument and the part that offers the accepted forms, so wording between them may
// change.
TEST(CommandLine, FaultyArgumentsAreNamedWithTheAcceptedForms) {
  struct Case {
    std::vector<std::string> options;  // after the two paths
    const char* named;                 // the argument the message names
    const char* forms;                 // what the message offers instead
  };
  const char* tolerance = "a number of zero or more directly followed by Da or ppm, as in -r "
                          "0.4Da or -r 10ppm.";
  // Two kinds of refusal must stay apart: text that is no tolerance, and a number beyond the
  // limit. The 400 nines belong to the first kind, since they exceed the range of a double. The
  // limit follows the unit in force: after "-r 0.4Da" the value of "11ppm" is read as 11 Da and is
  // measured against 10Da, although 11 ppm alone would be far below 10000ppm.
  const Case cases[] = {
      {{"-r"}, "option -r needs a value", tolerance},
      {{"-p"}, "option -p needs a value", "-p n (silent) or -p y (messages on)."},
      // a unit in other case, none, a blank or text between, a second unit
      {{"-r", "0.4da"}, "-r \"0.4da\" is not a tolerance", tolerance},
      {{"-r", "10PPM"}, "-r \"10PPM\"", tolerance},
      {{"-r", "10"}, "-r \"10\"", tolerance},
      {{"-r", "0.4"}, "-r \"0.4\"", tolerance},
      {{"-r", "0.4 Da"}, "-r \"0.4 Da\"", tolerance},
      {{"-r", "0.4xDa"}, "-r \"0.4xDa\"", tolerance},
      {{"-r", "0.4DaDa"}, "-r \"0.4DaDa\"", tolerance},
      {{"-r", "Da0.4"}, "-r \"Da0.4\"", tolerance},
      // what the C conversion would read as a number: not a plain decimal
      {{"-r", " 10ppm"}, "-r \" 10ppm\"", tolerance},
      {{"-r", "+10ppm"}, "-r \"+10ppm\"", tolerance},
      {{"-r", "-1Da"}, "-r \"-1Da\"", tolerance},
      {{"-r", "1e1ppm"}, "-r \"1e1ppm\"", tolerance},
      {{"-r", "0x1p3ppm"}, "-r \"0x1p3ppm\"", tolerance},
      {{"-r", "nanppm"}, "-r \"nanppm\"", tolerance},
      {{"-r", "infDa"}, "-r \"infDa\"", tolerance},
      {{"-r", std::string(400, '9') + "ppm"}, "is not a tolerance", tolerance},
      // wider than 10 Da or 10,000 ppm, in the unit the value is read in
      {{"-r", "10.001Da"}, "-r \"10.001Da\" is wider than the widest tolerance, 10Da", tolerance},
      {{"-r", "1000000Da"}, "-r \"1000000Da\" is wider", tolerance},
      {{"-r", "10000.5ppm"}, "-r \"10000.5ppm\" is wider than the widest tolerance, 10000ppm",
       tolerance},
      {{"-r", "1000000000ppm"}, "-r \"1000000000ppm\" is wider", tolerance},
      {{"-r", "0.4Da", "-r", "11ppm"}, "-r \"11ppm\" is wider than the widest tolerance, 10Da",
       tolerance},
      // -r takes the next argument even when it looks like an option
      {{"-r", "-p", "n"}, "-r \"-p\"", tolerance},
      {{"-p", "x"}, "-p \"x\" is not accepted", "-p n (silent) or -p y (messages on)."},
      {{"-p", "N"}, "-p \"N\"", "-p n (silent) or -p y (messages on)."},
      {{"-x"}, "unknown option \"-x\"", "the options are -r <tolerance>, -p n,"},
      {{"--tolerance", "0.4Da"}, "unknown option \"--tolerance\"", "--exit-codes=posix"},
      {{"--exit-codes=gnu"}, "\"--exit-codes=gnu\" is not accepted", "--exit-codes=posix."},
      {{"--exit-codes"}, "\"--exit-codes\"", "--exit-codes=posix."},
      {{"third.msp"}, "unexpected argument \"third.msp\"", "the input and the output path"},
  };
  for (const auto& c : cases) {
    AnnotatorContext ctx;
    ShellOptions options;
    std::string error;
    std::vector<std::string> args = {"in.msp", "out.msp"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(readCommandLine(args, ctx, options, error), CommandLineResult::kBadOption) << c.named;
    // rfind with start 0 can match at the very beginning only, so this checks that the message
    // starts with the program name.
    EXPECT_EQ(error.rfind("Velmora: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_NE(error.find(c.forms), std::string::npos) << error;
    // A refused first -r must leave the default of 20.0 in place. The one row with four options is
    // left out because its first -r, 0.4Da, is valid and may already have changed the value.
    if (c.options.size() < 4) {
      EXPECT_DOUBLE_EQ(ctx.tolerance.value, 20.0) << c.named;
    }
  }
}

// Help and version are recognised before other faults count: "-r bad" alone would be a bad option,
// but with --help after it the result is kHelp. With "-h -V" help is the answer.
TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
  const std::pair<std::vector<std::string>, CommandLineResult> cases[] = {
      {{"--help"}, CommandLineResult::kHelp},
      {{"-h"}, CommandLineResult::kHelp},
      {{"in.msp", "out.msp", "-r", "bad", "--help"}, CommandLineResult::kHelp},
      {{"--version"}, CommandLineResult::kVersion},
      {{"-V"}, CommandLineResult::kVersion},
      {{"in.msp", "-V", "out.msp"}, CommandLineResult::kVersion},
      {{"-h", "-V"}, CommandLineResult::kHelp},
  };
  for (const auto& [args, result] : cases) {
    AnnotatorContext ctx;
    ShellOptions options;
    std::string error;
    EXPECT_EQ(readCommandLine(args, ctx, options, error), result) << args[0];
  }
}

// The caller needs the chosen status convention in order to report a failure, so the flag must be
// set even when reading fails. The rows cover a complete command line, one with a path missing,
// and one where the unknown option -x stands before the flag; reading must not give up at -x
// without having seen it.
TEST(CommandLine, PosixStatusesHoldEvenForAUsageError) {
  const std::vector<std::string> cases[] = {
      {"in.msp", "out.msp", "--exit-codes=posix"},
      {"--exit-codes=posix", "in.msp"},
      {"in.msp", "out.msp", "-x", "--exit-codes=posix"},
  };
  for (const auto& args : cases) {
    AnnotatorContext ctx;
    ShellOptions options;
    std::string error;
    // The result is ignored on purpose, as it differs from row to row.
    readCommandLine(args, ctx, options, error);
    EXPECT_TRUE(options.posix_statuses) << args[0] << " " << args[1];
  }
}

TEST(CommandLine, PathsOfAnyLengthAreKept) {
  AnnotatorContext ctx;
  ShellOptions options;
  std::string error;
  const std::string long_path(3000, 'a');
  // ASSERT, because the stored path means nothing if the command line was refused.
  ASSERT_EQ(readCommandLine({long_path, "out.msp"}, ctx, options, error), CommandLineResult::kRun);
  EXPECT_EQ(ctx.input_path, long_path);
}

// The record list is split at commas outside parentheses, and empty parts are dropped:
// "A/2,,B/3_1(0,C,CAM)" gives the two names "A/2" and "B/3_1(0,C,CAM)". --report-records without
// --report is refused, but the names read up to then stay in the options, as the last row expects.
TEST(ReportCommandLine, ReadsTheReportOptions) {
  const struct {
    std::vector<std::string> args;
    CommandLineResult result;
    std::string path;
    std::vector<std::string> names;
  } cases[] = {
      {{"in.msp", "out.msp"}, CommandLineResult::kRun, "", {}},
      {{"in.msp", "out.msp", "--report", "q.html"}, CommandLineResult::kRun, "q.html", {}},
      {{"--report", "q.html", "--report-records", "A/2,,B/3_1(0,C,CAM)", "in.msp", "out.msp"},
       CommandLineResult::kRun, "q.html", {"A/2", "B/3_1(0,C,CAM)"}},
      {{"in.msp", "out.msp", "--report"}, CommandLineResult::kBadOption, "", {}},
      {{"in.msp", "out.msp", "--report-records", "A/2"}, CommandLineResult::kBadOption, "", {"A/2"}},
  };
  for (const auto& c : cases) {
    AnnotatorContext ctx;
    ShellOptions options;
    std::string error;
    EXPECT_EQ(readCommandLine(c.args, ctx, options, error), c.result) << c.args.back();
    EXPECT_EQ(options.report_path, c.path);
    EXPECT_EQ(options.report_records, c.names);
  }
}

}  // namespace
}  // namespace velmora
