// Start-up of the real program: usage texts, help, version and statuses in both conventions,
// the input and output path checks (including two names of one file), and the usage errors of
// the options.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::runVelmoraApart;
using testing::TempDir;

const char* kLibrary = "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n147.1128 1000\n\n";

TEST(Run, TooFewArgumentsPrintTheUsageTexts) {
  TempDir dir("run-usage");
  std::string out;
  // A single argument leaves the output path out, which is a usage error: 255 in the default
  // convention, with the texts arriving through the merged output of both streams.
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
  // In the default convention 0 means failure and 1 success, so this zero asserts that the run
  // failed.
  EXPECT_EQ(runVelmora(dir.path, "absent.msp out.msp", out), 0);
  EXPECT_EQ(out, "Input: absent.msp\nOutput: out.msp\n! input absent.msp not found.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp")));
}

TEST(Run, TwoNamesOfOneFileAreRefusedAndTheLibraryKept) {
  TempDir dir("run-same");
  dir.write("lib.msp", kLibrary);
  // The link target is relative and is resolved from the folder of the link itself, so link.msp
  // leads to the lib.msp beside it whatever the current folder is.
  std::filesystem::create_symlink("lib.msp", dir.file("link.msp"));
  // The same text, another spelling of the same path, and a symbolic link. Comparing the two
  // arguments as strings would catch the first one only.
  const char* outputs[] = {"lib.msp", "./lib.msp", "link.msp"};
  for (const char* output : outputs) {
    std::string out;
    EXPECT_EQ(runVelmora(dir.path, std::string("lib.msp ") + output, out), 0) << output;
    EXPECT_EQ(out, "Input: lib.msp\nOutput: " + std::string(output) +
                       "\n! Input and output are the same. Please change the output file.\n");
    // Status and message alone would not show that the input survived; opening it for output could
    // already have emptied it.
    EXPECT_EQ(testing::readFile(dir.file("lib.msp")), kLibrary) << output;
  }
}

// The missing input does not end the checks early: the comparison of the two paths still runs, and
// its message comes second. The order of both lines is part of the expected text.
TEST(Run, BothPathMessagesCanAppear) {
  TempDir dir("run-both");
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "x.msp x.msp", out), 0);
  EXPECT_EQ(out, "Input: x.msp\nOutput: x.msp\n! input x.msp not found.\n"
                 "! Input and output are the same. Please change the output file.\n");
}

TEST(Run, FaultyOptionsAreUsageErrorsOnStandardError) {
  TempDir dir("run-options");
  dir.write("lib.msp", kLibrary);
  // Common end of the messages for a value that was given but is not a tolerance. The message for
  // a missing value words the same rule differently and is therefore written out in its own case.
  const std::string tolerance = "give a number of zero or more directly followed by Da or ppm, "
                                "as in -r 0.4Da or -r 10ppm.\n";
  // Each pair holds the arguments put after the two paths and the whole text expected on standard
  // error. The shell splits the arguments at blanks, so "-r 0.4 Da" hands over 0.4 as the value,
  // and only that first error is reported, not the stray Da. The values 0 and 1025 lie just
  // outside the accepted thread range of 1 to 1024.
  const std::pair<const char*, std::string> cases[] = {
      {"-r", "Velmora: option -r needs a value: a number of zero or more directly followed by "
             "Da or ppm, as in -r 0.4Da or -r 10ppm.\n"},
      {"-r ppm20", "Velmora: -r \"ppm20\" is not a tolerance: " + tolerance},
      // the mistypes that used to run at 20 ppm without a word
      {"-r 0.4da", "Velmora: -r \"0.4da\" is not a tolerance: " + tolerance},
      {"-r 10", "Velmora: -r \"10\" is not a tolerance: " + tolerance},
      {"-r 0.4 Da", "Velmora: -r \"0.4\" is not a tolerance: " + tolerance},
      {"--tolerance 0.4Da",
       "Velmora: unknown option \"--tolerance\"; the options are -r <tolerance>, -p n, "
       "-t (--threads) <n>, --mzspeclib <file>, --assay-library <file.tsv>, --assay-fragments <n>, "
       "--assay-min-fragments <n>, --assay-ions <list>, --report <file.html>, --report-records <names>, "
       "--skip-invalid, --summary, --stats <file.tsv>, --min-assigned <F>, --max-precursor-error <X>, "
       "--min-coverage <F>, --require-glycan-evidence, --force, --exit-codes=posix, --list-mods, "
       "-h (--help) and -V (--version).\n"},
      {"-p", "Velmora: option -p needs a value: -p n (silent) or -p y (messages on).\n"},
      {"-t", "Velmora: option -t needs a value: a whole number from 1 to 1024.\n"},
      {"-t 0", "Velmora: -t \"0\" is not a thread count: a whole number from 1 to 1024.\n"},
      {"--threads 2x", "Velmora: --threads \"2x\" is not a thread count: a whole number from 1 to 1024.\n"},
      {"-t 1025", "Velmora: -t \"1025\" is not a thread count: a whole number from 1 to 1024.\n"},
      {"-p no", "Velmora: -p \"no\" is not accepted: -p n (silent) or -p y (messages on).\n"},
      {"--exit-codes=bsd",
       "Velmora: \"--exit-codes=bsd\" is not accepted; the one form is --exit-codes=posix.\n"},
      {"more.msp", "Velmora: unexpected argument \"more.msp\"; give the input and the output "
                   "path, then the options.\n"},
  };
  for (const auto& [options, message] : cases) {
    std::string out, err;
    // Every case runs twice, first in the default convention and then with POSIX statuses; the
    // status changes from 255 to 2 while the message stays the same.
    EXPECT_EQ(runVelmoraApart(dir.path, std::string("lib.msp out.msp ") + options, out, err), 255)
        << options;
    EXPECT_EQ(out, "") << options;
    EXPECT_EQ(err, message) << options;
    // The POSIX option stands before the faulty ones because cases such as "-r", "-p" and "-t"
    // must remain the last argument to lack a value.
    EXPECT_EQ(runVelmoraApart(dir.path, std::string("lib.msp out.msp --exit-codes=posix ") + options,
                              out, err),
              2)
        << options;
    EXPECT_EQ(err, message) << options;
  }
  // The input exists and is readable, so an output file here would mean that some run started
  // annotating despite its usage error.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp")));
}

TEST(Run, HelpListsEveryOptionAndTheStatusesOnStandardOutput) {
  TempDir dir("run-help");
  // The third form names files that do not exist and a tolerance without a unit, yet help still
  // wins over both errors. Its status is 0 in either convention, unlike a successful annotation,
  // which gives 1 by default.
  for (const char* option : {"--help", "-h", "in.msp out.msp -r 3 --help --exit-codes=posix"}) {
    std::string out, err;
    EXPECT_EQ(runVelmoraApart(dir.path, option, out, err), 0) << option;
    EXPECT_EQ(err, "") << option;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(out.rfind("Velmora annotates the spectra", 0), 0u) << option;
    // The leading line break and the blanks after the name pin an option to the start of its own
    // help line; a mention inside a sentence does not count.
    for (const char* line : {"\n  -r <tolerance>  ", "\n  -p n  ", "\n  --exit-codes=posix  ",
                             "\n  -h, --help  ", "\n  -V, --version  ",
                             "1 on success, 0 on failure, 255 on a usage error",
                             "VELMORA_EXIT_CODES=posix", "in a makefile:"})
      EXPECT_NE(out.find(line), std::string::npos) << line;
    // Unix paths only.
    EXPECT_EQ(out.find('\\'), std::string::npos);
    EXPECT_NE(out.find("Velmora lib/iontrap.msp out/iontrap_annotated.msp -r 0.4Da"),
              std::string::npos);
  }
}

TEST(Run, AnUnknownOptionIsToldWithEveryOptionTheHelpExplains) {
  TempDir dir("run-option-list");
  std::string help, err, listed;
  // Without the help text the loop below would have no options to look for, so the test stops here
  // on failure.
  ASSERT_EQ(runVelmoraApart(dir.path, "--help", help, err), 0);
  // The arguments come in the order standard output, standard error: `listed` receives the error
  // message, and `err` is merely reused to hold the output.
  ASSERT_EQ(runVelmoraApart(dir.path, "in.msp out.msp --no-such-option", err, listed), 255);
  // The option names at the start of the help text's option lines: "  -t, --threads <n>".
  std::istringstream lines(help);
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    std::istringstream words(line);
    // Takes the leading words that start with a dash and stops at the first other word. For "  -t,
    // --threads <n>" it yields -t, with its comma removed, then --threads, and ends at <n>.
    for (std::string word; words >> word && word[0] == '-';) {
      if (word.back() == ',') word.pop_back();
      ++options;
      // The characters required on both sides keep a short name from being found inside a longer
      // one, and admit the parentheses around long forms, as in "-h (--help)".
      EXPECT_TRUE(std::regex_search(listed, std::regex("[ (]" + word + "[ ,)]"))) << word << "\n" << listed;
    }
  }
  // Guards against a changed help layout in which the loop finds few or no options and passes
  // without checking anything.
  EXPECT_GE(options, 12) << help;
}

TEST(Run, VersionNamesTheProgramVersionAndRevision) {
  TempDir dir("run-version");
  // The sources of this build are a checkout when the project folder holds .git.
  const bool checkout =
      std::filesystem::exists(std::filesystem::path(VELMORA_DATA_DIR).parent_path() / ".git");
  for (const char* option : {"--version", "-V"}) {
    std::string out, err;
    EXPECT_EQ(runVelmoraApart(dir.path, option, out, err), 0);
    EXPECT_EQ(err, "");
    // The whole output must match, final line break included. The revision is required in a
    // checkout and must be absent elsewhere; its length may vary from 7 to 40 hexadecimal digits.
    EXPECT_TRUE(std::regex_match(out, std::regex(checkout ? "Velmora 3\\.2\\.6 \\(revision [0-9a-f]{7,40}\\)\n"
                                                          : "Velmora 3\\.2\\.6\n")))
        << out;
  }
}

TEST(Run, PosixStatusesOnRequestByOptionOrEnvironment) {
  TempDir dir("run-posix");
  dir.write("lib.msp", kLibrary);
  // Exported, because the program is a child of the shell that runs this command and would not see
  // a plain shell variable.
  const char* posix_env = "export VELMORA_EXIT_CODES=posix";
  // Removes a value that the test process may have inherited from its own environment, which would
  // otherwise switch the default cases to POSIX statuses.
  const char* no_env = "unset VELMORA_EXIT_CODES";
  struct Case {
    const char* args;
    const char* before;
    // The number means nothing without its convention: 0 is failure by default but success under
    // POSIX, and 1 is the reverse.
    int status;
  } cases[] = {
      {"lib.msp out.msp", no_env, 1},  // success
      {"lib.msp out.msp --exit-codes=posix", no_env, 0},
      {"lib.msp out.msp", posix_env, 0},
      {"lib.msp out.msp", "export VELMORA_EXIT_CODES=POSIX", 1},  // only the exact word
      {"absent.msp out.msp", no_env, 0},                           // failure
      {"--exit-codes=posix absent.msp out.msp", no_env, 1},
      {"absent.msp out.msp", posix_env, 1},
      {"lib.msp", no_env, 255},  // usage errors
      {"lib.msp --exit-codes=posix", no_env, 2},
      {"lib.msp out.msp -r 10", posix_env, 2},
  };
  // All cases share one folder, so the later successful runs find out.msp already there and must
  // still succeed.
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(runVelmora(dir.path, c.args, out, c.before), c.status) << c.args << " / " << c.before;
  }
}

TEST(Run, UnwritableOutputEndsTheRunWithFailure) {
  TempDir dir("run-unwritable");
  dir.write("lib.msp", kLibrary);
  std::string out;
  // The silent run must report the failure through its status alone; the second run repeats it
  // with messages on to check the text.
  EXPECT_EQ(runVelmora(dir.path, "lib.msp /nonexistent-dir/out.msp -p n", out), 0);
  EXPECT_EQ(runVelmora(dir.path, "lib.msp /nonexistent-dir/out.msp", out), 0);
  EXPECT_NE(out.find("! /nonexistent-dir/out.msp.incomplete, the temporary file of "
                     "/nonexistent-dir/out.msp, cannot be made: No such file or directory.\n"),
            std::string::npos)
      << out;
}

TEST(Run, FullDiskIsReportedAsFailure) {
  // This device accepts being opened but fails each write for lack of space, which imitates a full
  // disk without filling one.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir("run-full");
  dir.write("lib.msp", kLibrary);
  std::string out;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp /dev/full", out), 0);
  EXPECT_NE(out.find("! /dev/full cannot be written (No space left on device); the records "
                     "before line 1 are complete in every output.\n"),
            std::string::npos)
      << out;
}

TEST(Run, RecordWithoutCommentLineReadsBackAfterAnnotation) {
  // Read as unmodified, it gets a Comment line that says so: the output is a library again.
  TempDir dir("run-no-comment");
  dir.write("lib.msp", "Name: PEPTIDEK/2\nNum peaks: 1\n147.1128 1000\n\n");
  std::string out;
  // The second run reads once.msp, so there is no point in going on if this one did not succeed.
  ASSERT_EQ(runVelmora(dir.path, "lib.msp once.msp -p n", out), 1);
  // Only the start of the added line is compared, up to the name of the m/z field, so the computed
  // figures may change without breaking this test.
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
  // With 0 to 315 of each of two sugars there are 316 x 316 = 99,856 sub-compositions. Site 3
  // counts from zero: L, Y, S, then the N that carries the glycan.
  dir.write("lib.msp", std::string(kLibrary) +
                           "Name: LYSNMRI/2\nComment: Mods=1/3,N,G:G315H315\nNum peaks: 1\n"
                           "500.0 10\n\n");
  std::string out;
  // One thread: every thread has tables and malloc arenas of its own, which an address-space
  // limit this low leaves no room for.
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp -t 1", out, "ulimit -v 100000"), 0);
  EXPECT_NE(out.find("! line 6: not enough memory to annotate this record; the records before it "
                     "are complete.\n"),
            std::string::npos)
      << out;
  // The failed run still leaves an output file, which holds the record completed before the
  // failure and nothing of the one that ran out of memory.
  const std::string written = testing::readFile(dir.file("out.msp"));
  EXPECT_EQ(written.rfind("Name: PEPTIDEK/2\n", 0), 0u);
  EXPECT_EQ(written.find("Name: LYSNMRI"), std::string::npos);
  // Threads that cannot get their memory end the run with a message too, never a crash.
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp -t 8", out, "ulimit -v 100000"), 0);
  // Only the common start of the message is checked, leaving open which step runs out of memory
  // first with eight threads.
  EXPECT_NE(out.find("not enough memory to "), std::string::npos) << out;
}

}  // namespace
}  // namespace velmora
