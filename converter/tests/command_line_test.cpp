/*
 * Tests the converter from the reading of its arguments up to whole runs that write an msp file
 * and start the annotator. The tests call readArguments, trasconMain and runConversion inside the
 * test process, with string streams in place of the console, so the text compared is what a user
 * would see. Tests that need files put them in a ScratchDir of their own, and a shell script
 * stands in for the annotator and leaves its arguments in a file there. Two status conventions
 * meet here: runConversion returns 1 for success and 0 for failure, while the annotator's success
 * status is 1 or 0 depending on an environment variable. Most expectations compare whole messages,
 * so a change of wording in the converter has to be made here too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>

#include "annotator_launch.h"
#include "command_line.h"
#include "conversion_run.h"
#include "test_support.h"
#include "timestamp.h"

namespace trascon {
namespace {

using testing::ScratchDir;

// One command line and the job it must give. The last two fields have defaults, so a case without
// annotator options or a thread count can stop after annotate.
struct ArgumentCase {
  std::vector<const char*> arguments;  // after the input path
  std::string engine;
  double threshold;
  int annotate;
  std::vector<std::string> annotator_options = {};
  int threads = 0;  // 0: not given
};

// Puts the program name and a fixed input path before the arguments, so a case lists just what
// follows them. The array has no null pointer at its end, so the reader has to go by the count.
// The array is gone after the return, while the strings are literals that stay valid.
ArgumentResult readAfterInput(const std::vector<const char*>& arguments, ConverterJob& job,
                              TrasconOptions& options, std::string& error) {
  std::vector<const char*> argv = {"Trascon", "in.tsv"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return readArguments(job, static_cast<int>(argv.size()), argv.data(), options, error);
}

class TrasconArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Each case starts from a new job, so the expected values also pin the defaults: with "annotation"
// alone the engine stays empty and the threshold 0, yet the result is still kRun. The missing
// engine is reported later, by trasconMain.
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
  EXPECT_EQ(job.annotator_options, c.annotator_options);
  EXPECT_EQ(job.threads, c.threads);
}

// Keywords may come in any order, and of two engines the last one counts: "pglyco" followed by
// "MSFragger" gives msfragger. Both spellings of an engine end as the lower-case name. Annotator
// options are collected even where annotate stays 0. The thread option is passed on rewritten from
// the number read, so "--threads 1024" becomes "-t 1024" and "-t 01" becomes "-t 1", at the place
// where it stood among the options.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrasconArguments,
    ::testing::Values(ArgumentCase{{"pGlyco"}, "pglyco", 0, 0}, ArgumentCase{{"msfragger"}, "msfragger", 0, 0},
                      ArgumentCase{{"pglyco", "MSFragger"}, "msfragger", 0, 0},
                      ArgumentCase{{"MSFragger", "score", "5.5", "annotation"}, "msfragger", 5.5, 1},
                      ArgumentCase{{"annotation", "score", "-2", "pGlyco"}, "pglyco", -2, 1},
                      ArgumentCase{{"--exit-codes=posix", "pGlyco"}, "pglyco", 0, 0},
                      ArgumentCase{{"annotation"}, "", 0, 1},
                      ArgumentCase{{"MSFragger", "annotation", "-r", "0.4Da", "-p", "n"}, "msfragger", 0, 1,
                                   {"-r", "0.4Da", "-p", "n"}},
                      ArgumentCase{{"pGlyco", "annotation", "--mzspeclib", "out.txt"}, "pglyco", 0, 1,
                                   {"--mzspeclib", "out.txt"}},
                      ArgumentCase{{"MSFragger", "annotation", "--assay-library", "a.tsv", "--assay-ions", "Y,b'",
                                    "--assay-fragments", "8", "--assay-min-fragments", "2"},
                                   "msfragger", 0, 1,
                                   {"--assay-library", "a.tsv", "--assay-ions", "Y,b'", "--assay-fragments", "8",
                                    "--assay-min-fragments", "2"}},
                      // the table and the quality filters are Velmora's, in their order
                      ArgumentCase{{"pGlyco", "annotation", "--stats", "t.tsv", "--require-glycan-evidence",
                                    "--min-assigned", "0.5", "--max-precursor-error", "10", "--min-coverage", "0.3"},
                                   "pglyco", 0, 1,
                                   {"--stats", "t.tsv", "--require-glycan-evidence", "--min-assigned", "0.5",
                                    "--max-precursor-error", "10", "--min-coverage", "0.3"}},
                      // the value is taken whole, even a keyword; Velmora judges it
                      ArgumentCase{{"-r", "annotation", "MSFragger"}, "msfragger", 0, 0, {"-r", "annotation"}},
                      // the thread count is the converter's and, with annotation, Velmora's
                      ArgumentCase{{"MSFragger", "-t", "7", "annotation", "-r", "10ppm"}, "msfragger", 0, 1,
                                   {"-t", "7", "-r", "10ppm"}, 7},
                      ArgumentCase{{"--threads", "1024", "pGlyco"}, "pglyco", 0, 0, {"-t", "1024"}, 1024},
                      ArgumentCase{{"pGlyco", "-t", "01"}, "pglyco", 0, 0, {"-t", "1"}, 1}));

// Covers words that are no keyword, options that end the line without their value, and values that
// are no usable number. The number cases include texts that strtod would accept in full or in
// part: "nan", "0x10", "5.5x" and "5,5" must all be refused, the last so that a decimal comma is
// not read as 5.
TEST(TrasconCommandLine, FaultyKeywordsAreNamedWithTheAcceptedForms) {
  // The common end of the messages for an unknown keyword and an unknown option. It is compared in
  // full, so a keyword added to the converter's list has to be added here at the same place.
  const char* keywords = "the keywords are MSFragger, msfragger, pGlyco, pglyco, score <threshold>, "
                         "annotation, -t (--threads) <n>, -o <folder>, --spectra <folder>, -r <tolerance>, -p n, "
                         "--mzspeclib <file>, --report <file.html>, --report-records <name,...>, "
                         "--assay-library <file.tsv>, --assay-fragments <n>, --assay-min-fragments <n>, "
                         "--assay-ions <list>, --stats <file.tsv>, "
                         "--min-assigned <F>, --max-precursor-error <X>, --min-coverage <F>, "
                         "--require-glycan-evidence, --exit-codes=posix, "
                         "-h (--help) and -V (--version), compared exactly, case included.";
  // Has no full stop, because the message goes on in two ways: a bare "." when the value is
  // missing, or the refused text, as in (not "0"), when there is one. The cases 0 and 1025 lie
  // just outside the range at either end.
  const std::string threads = "needs a number of threads from 1 to 1024, as in -t 4";
  struct Case {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {{"PGLYCO"}, std::string("Trascon: unknown keyword \"PGLYCO\"; ") + keywords},
      {{"MSFragger", "Annotation"}, std::string("Trascon: unknown keyword \"Annotation\"; ") + keywords},
      {{"MSFragger", "-x", "0.4Da"}, std::string("Trascon: unknown option \"-x\"; ") + keywords},
      {{"MSFragger", "annotation", "-r"}, "Trascon: option -r needs a value, as in -r 0.4Da, -r 10ppm, -p n or --mzspeclib "
       "lib.mzSpecLib.txt."},
      {{"MSFragger", "annotation", "-p"}, "Trascon: option -p needs a value, as in -r 0.4Da, -r 10ppm, -p n or --mzspeclib "
       "lib.mzSpecLib.txt."},
      {{"pGlyco", "annotation", "--mzspeclib"},
       "Trascon: option --mzspeclib needs a value, as in -r 0.4Da, -r 10ppm, -p n or --mzspeclib "
       "lib.mzSpecLib.txt."},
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
      {{"MSFragger", "-t"}, "Trascon: option -t " + threads + "."},
      {{"MSFragger", "-t", "0"}, "Trascon: option -t " + threads + " (not \"0\")."},
      {{"MSFragger", "--threads", "1025"}, "Trascon: option --threads " + threads + " (not \"1025\")."},
      {{"MSFragger", "-t", "-2"}, "Trascon: option -t " + threads + " (not \"-2\")."},
      {{"MSFragger", "-t", "4.5"}, "Trascon: option -t " + threads + " (not \"4.5\")."},
      {{"MSFragger", "-t", "annotation"}, "Trascon: option -t " + threads + " (not \"annotation\")."},
  };
  // The job is made anew for each case, so nothing read before one fault can hide or change the
  // next. The expected error is printed with a wrong result to tell which case it was.
  for (const Case& c : cases) {
    ConverterJob job;
    TrasconOptions options;
    std::string error;
    EXPECT_EQ(readAfterInput(c.arguments, job, options, error), ArgumentResult::kBadArgument) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// Help is recognised both in place of the input path and after an engine. An input path alone
// gives kUsage, and --exit-codes=posix does not count as a keyword that would turn this into a
// run. That option may also stand before the input path.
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
    // The choice of statuses has to be recorded for kVersion and kUsage as well, not just when a
    // conversion follows.
    EXPECT_EQ(options.posix_statuses, c.posix) << c.argv[1];
  }
}

TEST(TrasconCommandLine, UsageWaitsForOneKeyAndEndOfInputCounts) {
  // The empty text stands for a closed or exhausted input: the wait for a key must then end at
  // once, and the status is still 0. With "xy" the wait takes the x and leaves the y.
  for (const char* input_text : {"", "xy"}) {
    std::istringstream input(input_text);
    std::ostringstream console;
    const char* argv[] = {"Trascon", "psm.tsv"};
    EXPECT_EQ(trasconMain(2, argv, {input, console, console}), 0);
    // With a start position of 0, rfind can match at the very beginning and nowhere else, so this
    // checks how the text starts, without searching the rest of it.
    EXPECT_EQ(console.str().rfind("Trascon 1.0 converts the tsv", 0), 0u);
    EXPECT_NE(console.str().find("usage: Trascon [input directory and file name]\n\n"), std::string::npos);
    EXPECT_NE(console.str().find("in one folder respectively\n"), std::string::npos);
    if (*input_text != '\0') {
      EXPECT_EQ(input.get(), 'y');  // exactly one key was read
    }
  }
}

// The missing file and the missing engine are checked independently, so the second case gets both
// lines, the file first. The whole console text is compared, so any further output would fail the
// test.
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

// tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
TEST(TrasconCommandLine, TimestampHasTheCalendarForm) {
  std::tm day{};
  day.tm_year = 126;
  day.tm_mon = 11;
  day.tm_mday = 5;
  day.tm_hour = 6;
  day.tm_min = 7;
  day.tm_sec = 8;
  // Lets mktime work out whether daylight saving time applies. A fixed value that is wrong for the
  // local zone could move the hour away from 06.
  day.tm_isdst = -1;
  const std::string text = calendarTime(std::mktime(&day));
  EXPECT_EQ(text.size(), 24u);
  // The weekday, three letters long, is cut off before the comparison. A day below 10 is padded
  // with a space, hence the two spaces before the 5, and the length stays 24.
  EXPECT_EQ(text.substr(3), " Dec  5 06:07:08 2026");
  std::ostringstream console;
  printTimestamp(console, "~~~~Started converting ");
  // The current time is printed, so just its form can be checked. regex_match has to cover the
  // whole text, including the empty line that follows the timestamp.
  EXPECT_TRUE(std::regex_match(console.str(),
                               std::regex("~~~~Started converting [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n\n")));
}

// A stand-in annotator that records the arguments it was started with, then runs the given
// shell command (by default it ends with the annotator's success status, 1).
std::string fakeAnnotator(const ScratchDir& dir, const std::string& ending = "exit 1") {
  // The script finds its own folder through $0 and writes one argument per line to "args" there.
  // That file therefore also shows whether the annotator was started at all. The ending comes
  // last, so the arguments are on disk even when the script then fails or kills itself.
  const std::string script =
      dir.write("fake-annotator", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n" + ending + "\n");
  // The script is started as a program, which needs the execute permission.
  chmod(script.c_str(), 0755);
  return script;
}

// Sets or clears VELMORA_EXIT_CODES, which the annotator inherits, for one scope.
class AnnotatorStatusConvention {
 public:
  // The old value is copied before the variable changes, since the pointer from getenv may not
  // survive a setenv. The environment belongs to the whole process, so the object must live until
  // the annotator has been started and judged.
  explicit AnnotatorStatusConvention(bool posix) {
    if (const char* value = std::getenv(kName)) saved_ = value;
    if (posix)
      setenv(kName, "posix", 1);
    else
      unsetenv(kName);
  }
  // Runs on every way out of the scope, so a test that stops early does not leave its convention
  // to the next one.
  ~AnnotatorStatusConvention() {
    if (saved_)
      setenv(kName, saved_->c_str(), 1);
    else
      unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "VELMORA_EXIT_CODES";
  // Empty when the variable was not set, which differs from a variable set to an empty text: the
  // first is unset again, the second is put back.
  std::optional<std::string> saved_;
};

// The same exit status means opposite things under the two conventions: "exit 1" is success
// without posix and a failure with it, and "exit 0" the reverse. The status of the run itself
// stays 1 for success in both. In the last case the shell kills itself, so there is a signal to
// report and no exit status.
TEST(TrasconCommandLine, AnnotationStartsTheAnnotatorOnTheWrittenFileAndFailsWhenItFails) {
  struct Case {
    std::vector<std::string> options;
    bool posix;          // the annotator answers in posix statuses
    const char* ending;  // of the stand-in annotator
    int status;
    const char* after_paths;  // the arguments after the two paths, or how the annotator failed
  } cases[] = {{{}, false, "exit 1", 1, ""},
               {{"-r", "0.4Da", "-p", "n"}, false, "exit 1", 1, "-r\n0.4Da\n-p\nn\n"},
               {{"-t", "3"}, false, "exit 1", 1, "-t\n3\n"},
               {{}, true, "exit 0", 1, ""},
               {{}, false, "exit 0", 0, " with exit status 0 (1 is success)"},
               {{}, true, "exit 1", 0, " with exit status 1 (0 is success)"},
               {{}, false, "exit 255", 0, " with exit status 255 (1 is success)"},
               {{}, true, "exit 2", 0, " with exit status 2 (0 is success)"},
               {{}, false, "kill -KILL $$", 0, ", stopped by signal 9 (Killed)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ending) + (c.posix ? " posix" : ""));
    const AnnotatorStatusConvention convention(c.posix);
    // A new folder for each case, so an "args" file or an output left by one case cannot satisfy
    // the checks of the next.
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    std::ostringstream console;
    ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
    job.annotate = 1;
    job.annotator_options = c.options;
    job.annotator_program = fakeAnnotator(dir, c.ending);
    EXPECT_EQ(runConversion(job), c.status);
    EXPECT_EQ(job.annotated_path, dir.file("psm_annotated.msp"));
    // The conversion is finished before the annotator starts, so this line is expected even when
    // the annotation then fails and the run returns 0.
    EXPECT_NE(console.str().find("~~~~Finished converting "), std::string::npos);
    if (c.status == 1)
      EXPECT_EQ(testing::readFile(dir.file("args")),
                dir.file("psm.msp") + "\n" + dir.file("psm_annotated.msp") + "\n" + c.after_paths);
    else
      EXPECT_NE(console.str().find("\nVelmora failed on " + dir.file("psm.msp") + c.after_paths + "; " +
                                   dir.file("psm_annotated.msp") + " is not a complete annotation.\n"),
                std::string::npos)
          << console.str();
  }
}

TEST(TrasconCommandLine, ConversionWithoutRecordsFailsSayingWhyAndNamingTheMgfFiles) {
  const std::string fixture = testing::readFile(testing::fixturePath("msfragger/psm.tsv"));
  // Takes the header with its line end from the fixture, so the rows built below sit under the
  // real column names.
  const std::string table_header = fixture.substr(0, fixture.find('\n') + 1);
  // Score 4 is below the threshold of 4.5 set further down. Without an MGF file the row is
  // nevertheless reported for its missing spectrum, so that reason takes precedence; with the
  // file, the score is the reason given. The third case raises the score to 9 so that its charge
  // of 100 is what stops it.
  const std::string row = testing::tableRow(27, {{0, "run1.7.7.2"}, {2, "PEPK"}, {5, "2"}, {15, "4"}}) + "\n";
  const std::string mgf = "BEGIN IONS\nTITLE=run1.7.7.2\nPEPMASS=300.0\n100.0 1.0\nEND IONS\n";
  struct Case {
    // In expected, @ stands for the scratch folder, whose path is not known until the test runs.
    std::string table, mgf, expected;
  } cases[] = {
      {table_header + row, "",
       "so the conversion failed: no row could be converted.\nRecords written: 0 of 1 row, to @psm.msp.\n"
       "Rows not written: 1\n  1: spectrum not in the spectrum files\nSpectrum files looked for:\n"
       "  @run1_calibrated.mzML: not found\n  @run1.mzML: not found\n"
       "  @run1_uncalibrated.mzML: not found\n  @run1.mzXML: not found\n"
       "  @run1.mgf: not found\n  @run1_calibrated.mgf: not found\n"},
      {table_header + row, mgf,
       "so the conversion failed: no row could be converted.\nRecords written: 0 of 1 row, to @psm.msp.\n"
       "Rows not written: 1\n  1: score below the threshold 4.5\nSpectrum files looked for:\n"
       "  @run1_calibrated.mzML: not found\n  @run1.mzML: not found\n"
       "  @run1_uncalibrated.mzML: not found\n  @run1.mzXML: not found\n"
       "  @run1.mgf: not found\n  @run1_calibrated.mgf: 1 spectrum\n"},
      {table_header + testing::tableRow(27, {{0, "run1.7.7.2"}, {2, "PEPK"}, {5, "100"}, {15, "9"}}) + "\n",
       mgf,
       "so the conversion failed: no row could be converted.\nRecords written: 0 of 1 row, to @psm.msp.\n"
       "Rows not written: 1\n  1: a peptide of no residues or a charge that is none\nSpectrum files looked for:\n"
       "  @run1_calibrated.mzML: not found\n  @run1.mzML: not found\n"
       "  @run1_uncalibrated.mzML: not found\n  @run1.mzXML: not found\n"
       "  @run1.mgf: not found\n  @run1_calibrated.mgf: 1 spectrum\n"},
      {table_header, "",
       "so the conversion failed: the table has no rows after its header.\n"
       "No spectrum file was looked for, as no row names a raw file.\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("psm.tsv", c.table);
    // An empty text means that no file is written, so the lookup reports "not found" and not a
    // file of no spectra.
    if (!c.mgf.empty()) dir.write("run1_calibrated.mgf", c.mgf);
    std::ostringstream console;
    ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
    job.score_threshold = 4.5;
    job.annotate = 1;
    job.annotator_program = fakeAnnotator(dir);
    EXPECT_EQ(runConversion(job), 0);
    std::string expected = "No record was written to @psm.msp, " + c.expected;
    // Each search begins again at the front and the loop ends when no @ is left, which relies on
    // the scratch path containing none.
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, dir.file(""));
    const std::string text = console.str();
    // The comparison runs to the end of the console text, so nothing may be printed after the list
    // of files.
    EXPECT_EQ(text.substr(text.find("No record")), expected);
    EXPECT_FALSE(std::filesystem::exists(dir.file("args")));  // the annotator was not started
    // Nothing is left for make or a workflow to take as finished.
    EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp.incomplete")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp.rows-not-written.tsv")));
  }
}

// An annotator that cannot be started leaves the run at status 1, unlike one that starts and
// fails, which turns it to 0. The converted file must still be there with its records.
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
  // Ends the test here if the message is missing, because the next check uses the position found.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find('\n', at), text.size() - 1);  // one line, the last one
  EXPECT_FALSE(testing::readFile(dir.file("psm.msp")).empty());
}

TEST(TrasconCommandLine, FailedStepEndsTheRunWithoutFinishedMessage) {
  ScratchDir dir;
  // The header has no Peptide column, and the row ends after its first field.
  dir.write("psm.tsv", "Spectrum\tSpectrum File\tNotPeptide\nrun1.1.1.2\n");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  EXPECT_EQ(runConversion(job), 0);
  // The closing message stands for a conversion that went through, so a run that fails at a step
  // must not print it, nor leave a psm.msp behind.
  EXPECT_EQ(console.str().find("~~~~Finished"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
}

}  // namespace
}  // namespace trascon
