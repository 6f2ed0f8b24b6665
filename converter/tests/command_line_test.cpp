#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "annotator_launch.h"
#include "command_line.h"
#include "conversion_run.h"
#include "test_support.h"
#include "timestamp.h"

namespace trascon {
namespace {

using testing::ScratchDir;

struct ArgumentCase {
  std::vector<const char*> arguments;  // after the input path
  std::string engine;
  double threshold;
  int annotate;
};

ArgumentResult readAfterInput(const std::vector<const char*>& arguments, ConverterJob& job,
                              TrasconOptions& options, std::string& error) {
  std::vector<const char*> argv = {"Trascon", "in.tsv"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return readArguments(job, static_cast<int>(argv.size()), argv.data(), options, error);
}

class TrasconArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(TrasconArguments, KeywordsSetTheJob) {
  const ArgumentCase& c = GetParam();
  ConverterJob job;
  TrasconOptions options;
  std::string error;
  EXPECT_EQ(readAfterInput(c.arguments, job, options, error), ArgumentResult::kRun) << error;
  EXPECT_EQ(job.input_path, "in.tsv");
  EXPECT_EQ(job.engine, c.engine);
  EXPECT_DOUBLE_EQ(job.score_threshold, c.threshold);
  EXPECT_EQ(job.annotate, c.annotate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrasconArguments,
    ::testing::Values(ArgumentCase{{"pGlyco"}, "pglyco", 0, 0}, ArgumentCase{{"msfragger"}, "msfragger", 0, 0},
                      ArgumentCase{{"pglyco", "MSFragger"}, "msfragger", 0, 0},
                      ArgumentCase{{"MSFragger", "score", "5.5", "annotation"}, "msfragger", 5.5, 1},
                      ArgumentCase{{"annotation", "score", "-2", "pGlyco"}, "pglyco", -2, 1},
                      ArgumentCase{{"--exit-codes=posix", "pGlyco"}, "pglyco", 0, 0},
                      ArgumentCase{{"annotation"}, "", 0, 1}));

TEST(TrasconCommandLine, FaultyKeywordsAreNamedWithTheAcceptedForms) {
  const char* keywords = "the keywords are MSFragger, msfragger, pGlyco, pglyco, score <threshold>, "
                         "annotation, --exit-codes=posix, -h (--help) and -V (--version), compared "
                         "exactly, case included.";
  struct Case {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {{"PGLYCO"}, std::string("Trascon: unknown keyword \"PGLYCO\"; ") + keywords},
      {{"MSFragger", "Annotation"}, std::string("Trascon: unknown keyword \"Annotation\"; ") + keywords},
      {{"MSFragger", "-r", "0.4Da"}, std::string("Trascon: unknown option \"-r\"; ") + keywords},
      {{"MSFragger", "other.tsv"}, std::string("Trascon: unknown keyword \"other.tsv\"; ") + keywords},
      {{"pGlyco", "score"}, "Trascon: score needs a number after it, as in score 5 or score 12.5."},
      // the next argument is no number: once it was taken as 0, and looked at as a keyword too
      {{"pGlyco", "score", "annotation"},
       "Trascon: score needs a number after it, as in score 5 or score 12.5 (not \"annotation\")."},
      {{"score", "pGlyco"}, "Trascon: score needs a number after it, as in score 5 or score 12.5 (not \"pGlyco\")."},
      {{"MSFragger", "score", "5,5"}, "Trascon: score needs a number after it, as in score 5 or score 12.5 (not \"5,5\")."},
      {{"MSFragger", "score", "5.5x"}, "Trascon: score needs a number after it, as in score 5 or score 12.5 (not \"5.5x\")."},
      {{"MSFragger", "score", "nan"}, "Trascon: score needs a number after it, as in score 5 or score 12.5 (not \"nan\")."},
      {{"MSFragger", "score", "0x10"}, "Trascon: score needs a number after it, as in score 5 or score 12.5 (not \"0x10\")."},
  };
  for (const Case& c : cases) {
    ConverterJob job;
    TrasconOptions options;
    std::string error;
    EXPECT_EQ(readAfterInput(c.arguments, job, options, error), ArgumentResult::kBadArgument) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(TrasconCommandLine, HelpVersionAndTooFewArguments) {
  struct Case {
    std::vector<const char*> argv;
    ArgumentResult result;
    bool posix;
  } cases[] = {
      {{"Trascon", "--help"}, ArgumentResult::kHelp, false},
      {{"Trascon", "psm.tsv", "MSFragger", "-h"}, ArgumentResult::kHelp, false},
      {{"Trascon", "-V"}, ArgumentResult::kVersion, false},
      {{"Trascon", "--version", "--exit-codes=posix"}, ArgumentResult::kVersion, true},
      {{"Trascon", "psm.tsv"}, ArgumentResult::kUsage, false},
      {{"Trascon", "psm.tsv", "--exit-codes=posix"}, ArgumentResult::kUsage, true},
      {{"Trascon", "--exit-codes=posix", "psm.tsv", "MSFragger"}, ArgumentResult::kRun, true},
  };
  for (const Case& c : cases) {
    ConverterJob job;
    TrasconOptions options;
    std::string error;
    EXPECT_EQ(readArguments(job, static_cast<int>(c.argv.size()), c.argv.data(), options, error), c.result)
        << c.argv[1];
    EXPECT_EQ(options.posix_statuses, c.posix) << c.argv[1];
  }
}

TEST(TrasconCommandLine, UsageWaitsForOneKeyAndEndOfInputCounts) {
  for (const char* input_text : {"", "xy"}) {
    std::istringstream input(input_text);
    std::ostringstream console;
    const char* argv[] = {"Trascon", "psm.tsv"};
    EXPECT_EQ(trasconMain(2, argv, {input, console, console}), 0);
    EXPECT_EQ(console.str().rfind("Trascon 1.0 converts the tsv", 0), 0u);
    EXPECT_NE(console.str().find("usage: Trascon [input directory and file name]\n\n"), std::string::npos);
    EXPECT_NE(console.str().find("in one folder respectively\n"), std::string::npos);
    if (*input_text != '\0') {
      EXPECT_EQ(input.get(), 'y');  // exactly one key was read
    }
  }
}

TEST(TrasconCommandLine, MissingInputOrEngineEndsWithStatusZero) {
  ScratchDir dir;
  const std::string existing = dir.write("psm.tsv", "Spectrum\n");
  const std::string absent = dir.file("none.tsv");
  struct Case {
    std::string path;
    const char* keyword;
    std::string expected;
  } cases[] = {
      {absent, "MSFragger", absent + " not found.\n"},
      {absent, "annotation", absent + " not found.\nNo search engine entered.\n"},
      {existing, "annotation", "No search engine entered.\n"},
      {dir.path().string(), "pGlyco", dir.path().string() + " not found.\n"},  // a directory is no file
  };
  for (const Case& c : cases) {
    std::istringstream input;
    std::ostringstream console;
    const char* argv[] = {"Trascon", c.path.c_str(), c.keyword};
    EXPECT_EQ(trasconMain(3, argv, {input, console, console}), 0);
    EXPECT_EQ(console.str(), c.expected);
  }
}

TEST(TrasconCommandLine, AnnotatedPathReplacesOnlyAFinalMsp) {
  EXPECT_EQ(annotatedPathFor("data/psm.msp"), "data/psm_annotated.msp");
  EXPECT_EQ(annotatedPathFor("x.msp.msp"), "x.msp.msp_annotated.msp");
  EXPECT_EQ(annotatedPathFor("out"), "out_annotated.msp");
}

TEST(TrasconCommandLine, TimestampHasTheCalendarForm) {
  std::tm day{};
  day.tm_year = 126;
  day.tm_mon = 11;
  day.tm_mday = 5;
  day.tm_hour = 6;
  day.tm_min = 7;
  day.tm_sec = 8;
  day.tm_isdst = -1;
  const std::string text = calendarTime(std::mktime(&day));
  EXPECT_EQ(text.size(), 24u);
  EXPECT_EQ(text.substr(3), " Dec  5 06:07:08 2026");
  std::ostringstream console;
  printTimestamp(console, "~~~~Started converting ");
  EXPECT_TRUE(std::regex_match(console.str(),
                               std::regex("~~~~Started converting [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n\n")));
}

// A stand-in annotator that records the arguments it was started with.
std::string fakeAnnotator(const ScratchDir& dir) {
  const std::string script = dir.write("fake-annotator", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n");
  chmod(script.c_str(), 0755);
  return script;
}

TEST(TrasconCommandLine, AnnotationStartsTheAnnotatorOnTheWrittenFile) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  job.annotate = 1;
  job.annotator_program = fakeAnnotator(dir);
  EXPECT_EQ(runConversion(job), 1);
  EXPECT_EQ(job.annotated_path, dir.file("psm_annotated.msp"));
  EXPECT_EQ(testing::readFile(dir.file("args")), dir.file("psm.msp") + "\n" + dir.file("psm_annotated.msp") + "\n");
  EXPECT_NE(console.str().find("~~~~Finished converting "), std::string::npos);
}

TEST(TrasconCommandLine, AnnotatorThatCannotStartIsReportedOnceAndTheRunStillSucceeds) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  job.annotate = 1;
  job.annotator_program = dir.file("no-such-annotator");
  EXPECT_EQ(runConversion(job), 1);
  const std::string text = console.str();
  const std::size_t at = text.find("Velmora could not be started");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find('\n', at), text.size() - 1);  // one line, the last one
  EXPECT_FALSE(testing::readFile(dir.file("psm.msp")).empty());
}

TEST(TrasconCommandLine, FailedStepEndsTheRunWithoutFinishedMessage) {
  ScratchDir dir;
  dir.write("psm.tsv", "Spectrum\tSpectrum File\tNotPeptide\nrun1.1.1.2\n");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  EXPECT_EQ(runConversion(job), 0);
  EXPECT_EQ(console.str().find("~~~~Finished"), std::string::npos);
  EXPECT_EQ(testing::readFile(dir.file("psm.msp")), "");
}

}  // namespace
}  // namespace trascon
