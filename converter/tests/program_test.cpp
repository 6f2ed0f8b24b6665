// The Trascon program itself: help, version, faulty keywords and the exit statuses in both
// conventions.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "generated_tables.h"
#include "test_support.h"

namespace trascon {
namespace {

using testing::ProgramRun;
using testing::runTrascon;
using testing::runProgram;
using testing::ScratchDir;

// Both spellings must end with status 0 although no environment is given, so help does not take
// the status 1 that a completed conversion gives under the classic convention.
TEST(TrasconProgram, HelpListsEveryKeywordAndOptionOnStandardOutput) {
  ScratchDir dir;
  for (const char* option : {"--help", "-h"}) {
    const ProgramRun run = runTrascon(dir, {option});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Searching backwards from position 0 can match only at the very start, so this is a test of
    // how the text begins.
    EXPECT_EQ(run.out.rfind("Trascon converts search results", 0), 0u) << run.out;
    // The leading newline and two spaces together with the two trailing spaces tie each option to
    // an entry of its own in the list. A mention of "-p n" within a sentence would not satisfy the
    // search.
    for (const char* line : {"\n  MSFragger, msfragger  ", "\n  pGlyco, pglyco  ", "\n  score <threshold>  ",
                             "\n  annotation  ", "\n  -o <folder>  ", "\n  --spectra <folder>  ",
                             "\n  -t, --threads <n>  ", "\n  -r <tolerance>  ", "\n  -p n  ",
                             "\n  --exit-codes=posix  ", "\n  -h, --help  ",
                             "\n  -V, --version  ", "1 after a completed run, 0", "VELMORA_EXIT_CODES=posix",
                             "  Trascon results/psm.tsv MSFragger score 5 annotation"})
      EXPECT_NE(run.out.find(line), std::string::npos) << line;
    EXPECT_EQ(run.out.find('\\'), std::string::npos);  // Unix paths only
  }
}

TEST(TrasconProgram, VersionNamesTheProgramVersionAndRevision) {
  ScratchDir dir;
  // The revision is expected only if .git lies three levels above the fixtures folder. Either a
  // folder or a file of that name counts.
  const bool checkout = std::filesystem::exists(std::filesystem::path(TRASCON_FIXTURES) / "../../../.git");
  for (const char* option : {"--version", "-V"}) {
    const ProgramRun run = runTrascon(dir, {option});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The pattern must match the whole output, final newline included, so an extra line or a
    // missing newline fails. The revision is 7 to 40 lowercase hexadecimal digits.
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(checkout ? "Trascon 1\\.0 \\(revision [0-9a-f]{7,40}\\)\n" : "Trascon 1\\.0\n")))
        << run.out;
  }
}

TEST(TrasconProgram, FaultyKeywordsAreUsageErrorsOnStandardError) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  // The last keyword of each case is the one that the message must name, so the order within a
  // case matters. In "score annotation" the word annotation stands where the threshold belongs and
  // is the faulty one; in the case ending in "score" the threshold is absent and score itself is
  // named.
  const std::vector<std::string> cases[] = {
      {"PGLYCO"}, {"MSFragger", "Annotation"}, {"MSFragger", "score"}, {"MSFragger", "score", "annotation"},
      {"MSFragger", "--exit-codes=gnu"}, {"MSFragger", "-x"}, {"MSFragger", "annotation", "-r"},
      {"MSFragger", "annotation", "-p"}};
  for (const auto& keywords : cases) {
    std::vector<std::string> arguments = {"psm.tsv"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    const ProgramRun classic = runTrascon(dir, arguments);
    EXPECT_EQ(classic.status, 0) << keywords.back();
    EXPECT_EQ(classic.out, "");
    EXPECT_EQ(classic.err.rfind("Trascon: ", 0), 0u) << classic.err;
    EXPECT_NE(classic.err.find(keywords.back()), std::string::npos) << classic.err;  // named
    // The classic status 0 is also what a failed conversion gives, so the same arguments run again
    // under the posix convention, where 2 is kept for usage errors.
    EXPECT_EQ(runTrascon(dir, arguments, {"VELMORA_EXIT_CODES=posix"}).status, 2) << keywords.back();
    // Checked after both runs: faulty keywords must stop the program before it creates a library,
    // even though psm.tsv itself could be converted.
    EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
  }
}

TEST(TrasconProgram, StatusesFollowTheConventionAskedFor) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  const std::vector<std::string> posix_env = {"VELMORA_EXIT_CODES=posix"};
  // The same arguments appear under both conventions where possible. Classic gives 1 for success
  // and 0 for failure and usage errors alike; posix gives 0, 1 and 2 for the three. The option and
  // the variable each select posix alone, and a variable with another value, such as yes, leaves
  // the classic statuses in force.
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status;
  } cases[] = {
      {{"psm.tsv", "MSFragger"}, {}, 1},  // success
      {{"psm.tsv", "MSFragger", "--exit-codes=posix"}, {}, 0},
      {{"psm.tsv", "MSFragger"}, posix_env, 0},
      {{"psm.tsv", "MSFragger"}, {"VELMORA_EXIT_CODES=yes"}, 1},
      {{"none.tsv", "MSFragger"}, {}, 0},  // failure
      {{"none.tsv", "MSFragger"}, posix_env, 1},
      {{"psm.tsv"}, {}, 0},  // usage text, then usage errors
      {{"psm.tsv"}, posix_env, 2},
      {{"psm.tsv", "annotation", "--exit-codes=posix"}, {}, 2},  // no engine
      {{"psm.tsv", "MSFragger", "score", "5.5x"}, posix_env, 2},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runTrascon(dir, c.arguments, c.environment);
    // Many cases share their first argument, so the number of arguments is printed too, with both
    // output streams, to tell which case failed.
    EXPECT_EQ(run.status, c.status) << c.arguments[0] << " " << c.arguments.size() << run.out << run.err;
  }
}

// A write that fails leaves no library at the output path, only the failure status and a line
// that names the path; so does an MGF file that is there and cannot be read, which must never be
// passed over for another MGF file of the raw file.
TEST(TrasconProgram, AFailedWriteOrAnUnreadableMgfLeavesNoLibraryAtTheOutputPath) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<bool(const ScratchDir&)> prepare;  // false: the case cannot be made here
    // Handed to runTrascon as it stands: 1024 in the case that must outgrow it, -1 in the others.
    long long file_size_limit;
    const char* message;  // @ stands for the scratch folder
  } cases[] = {
      {"the output outgrows the file size limit", [](const ScratchDir&) { return true; }, 1024,
       "@psm.msp could not be written completely (File too large); the conversion stopped.\n"},
      {"the output is /dev/full",
       [](const ScratchDir& dir) {
         // Writes to /dev/full fail with "No space left on device", and the link brings the output
         // path there without filling a disk. On a system without that device the case is passed
         // over.
         fs::create_symlink("/dev/full", dir.file("psm.msp"));
         return fs::exists("/dev/full");
       },
       -1, "@psm.msp could not be written completely (No space left on device); the conversion stopped.\n"},
      {"the calibrated MGF file is a folder",
       [](const ScratchDir& dir) {
         // The fixture's own file has to go first, since a folder can not be created under a name
         // that a file holds. A folder can be opened for reading but the read then fails, hence a
         // message about reading to the end and not about opening.
         fs::remove(dir.file("run1_calibrated.mgf"));
         return fs::create_directory(dir.file("run1_calibrated.mgf"));
       },
       -1, "@run1_calibrated.mgf could not be read to its end (Is a directory); the conversion stopped.\n"},
      {"the calibrated MGF file is a link to a missing file",
       [](const ScratchDir& dir) {
         // An existence check that follows links reports this name as absent. The expected message
         // shows that the link itself must be noticed, so that the file is not taken for one that
         // was never there.
         fs::remove(dir.file("run1_calibrated.mgf"));
         fs::create_symlink(dir.file("gone.mgf"), dir.file("run1_calibrated.mgf"));
         return true;
       },
       -1, "@run1_calibrated.mgf is there but can not be read (a link to a missing file); the conversion stopped.\n"},
      {"the calibrated MGF file is a link to itself",
       [](const ScratchDir& dir) {
         // Creating a link fails when the name is taken, so the fixture's file is removed first.
         // Resolving the new link leads back to itself until the system gives up with the error
         // quoted in the message.
         fs::remove(dir.file("run1_calibrated.mgf"));
         fs::create_symlink(dir.file("run1_calibrated.mgf"), dir.file("run1_calibrated.mgf"));
         return true;
       },
       -1,
       "@run1_calibrated.mgf is there but can not be read (Too many levels of symbolic links); the conversion "
       "stopped.\n"},
      {"the calibrated MGF file may not be read",
       [](const ScratchDir& dir) {
         chmod(dir.file("run1_calibrated.mgf").c_str(), 0);
         // The check looks at the effect of the mode and not at the mode itself: root may read a
         // file of mode 0, and then the expected error could not arise.
         return access(dir.file("run1_calibrated.mgf").c_str(), R_OK) != 0;  // not as root
       },
       -1, "@run1_calibrated.mgf is there but can not be read (Permission denied); the conversion stopped.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, because prepare removes or replaces fixture files that the next
    // case needs intact.
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    if (!c.prepare(dir)) continue;
    const ProgramRun run = runTrascon(dir, {dir.file("psm.tsv"), "MSFragger"}, {}, c.file_size_limit);
    EXPECT_EQ(run.status, 0);
    std::string message = c.message;
    // The messages are written before the folder's name is known. With dir.file("") in place of @,
    // "@psm.msp" becomes the full path, which is also how the table is named on the command line.
    for (std::size_t at; (at = message.find('@')) != std::string::npos;) message.replace(at, 1, dir.file(""));
    EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    // The closing line belongs to a completed run and must not follow the message that the
    // conversion stopped.
    EXPECT_EQ(run.out.find("~~~~Finished"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("psm.msp.incomplete")));
    // In the /dev/full case the test itself put the link at the output path, so it must still be
    // there and lead to the same device. An existence check would follow it and find the device,
    // so that case needs its own branch.
    if (fs::is_symlink(dir.file("psm.msp")))
      EXPECT_EQ(fs::read_symlink(dir.file("psm.msp")), "/dev/full");
    else
      EXPECT_FALSE(fs::exists(dir.file("psm.msp")));
  }
}

TEST(TrasconProgram, TheLibraryAppearsOnlyWhenCompleteAndTwoRunsNeverWriteOneOutput) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  dir.write("psm.msp", "an earlier library\n");
  // Another run is writing: it holds the temporary file locked.
  const std::string temporary = dir.write("psm.msp.incomplete", "being written\n");
  // A lock taken with flock belongs to this one opening of the file, so the program's own opening
  // conflicts with it. Reading access is enough for an exclusive lock, and O_CLOEXEC keeps the
  // descriptor from passing to the program that is started.
  const int held = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // LOCK_NB fails at once where the call would otherwise wait. Without the lock the next run would
  // prove nothing, so the test ends here if it is not obtained.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const ProgramRun locked = runTrascon(dir, {dir.file("psm.tsv"), "MSFragger"});
  // Closing the only descriptor gives up the lock. It must stay open until the first run has ended
  // and be closed before the second, which is to find the file free.
  close(held);
  EXPECT_EQ(locked.status, 0);
  EXPECT_NE(locked.out.find(dir.file("psm.msp") + " is being written by another run (it holds " + temporary +
                            "); this run writes nothing.\n"),
            std::string::npos)
      << locked.out;
  // The contents are compared, not just the names, so a run that empties either file before it
  // asks for the lock is caught.
  EXPECT_EQ(testing::readFile(temporary), "being written\n");
  EXPECT_EQ(testing::readFile(dir.file("psm.msp")), "an earlier library\n");

  // Unlocked, a temporary file left by a killed run is taken over and the earlier library replaced.
  const ProgramRun run = runTrascon(dir, {dir.file("psm.tsv"), "MSFragger"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_FALSE(fs::exists(temporary));
  // Equality with the expected library also shows that neither the leftover "being written" nor
  // the earlier library's text survives in the result.
  EXPECT_EQ(testing::readFile(dir.file("psm.msp")),
            testing::readFile(testing::fixturePath("msfragger/psm.expected.msp")));
}

// The library, the console and the status are the same for every thread count, down to the
// order of the lines about skipped rows; only the two time stamps differ from run to run.
TEST(TrasconProgram, EveryThreadCountGivesTheSameLibraryConsoleAndStatus) {
  // Comparing the runs with each other would also pass if all of them were wrong in the same way,
  // so said ties the serial run to known lines. The generated MSFragger table, for example, must
  // give 817 records from 3000 rows and report its skipped rows by reason.
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> prepare;
    std::vector<std::string> arguments;  // the table first, in the scratch folder
    std::vector<std::string> said;       // lines the serial run must have said (the mixture is there)
  } cases[] = {
      {"the MSFragger fixture", [](const ScratchDir& dir) { dir.copyFixtures("msfragger"); },
       {"psm.tsv", "MSFragger"}, {}},
      {"the MSFragger fixture of modifications", [](const ScratchDir& dir) { dir.copyFixtures("msfragger-mods"); },
       {"psm.tsv", "MSFragger"}, {"Unknown modification 305.0682 on C"}},
      {"the pGlyco fixture", [](const ScratchDir& dir) { dir.copyFixtures("pglyco"); },
       {"pGlycoDB-GP-FDR-Pro-Quant-Site.txt", "pGlyco"}, {"is not an N of PEPNGTK"}},
      {"a generated MSFragger table", [](const ScratchDir& dir) { testing::writeMixedMSFraggerTable(dir, 3000); },
       {"psm.tsv", "MSFragger", "score", "5"},
       {"charge \"0\" is not a whole number", "holds characters that are no residue",
        "charge \"100\" is not a whole number from -99 to 99 other than 0", "names no residue of PEPTCK",
        "1 peak line left out", "Unknown modification 305.0682 on E", "Unknown modification 12.3456 on P",
        "Records written: 817 of 3000 rows", "  818: a peptide of no residues or a charge that is none\n",
        "  273: spectrum without its END IONS line\n  273: a modification off its residue\n"}},
      {"a generated pGlyco table", [](const ScratchDir& dir) { testing::writeMixedPGlycoTable(dir, 2000); },
       {"result.txt", "pGlyco"},
       {"is not an N of ALCNGTK", "modification 9,Oxidation[M] names no residue", "modification 2,[C] has no name",
        "holds characters that are no residue", "1 peak line left out",
        "Records written: 444 of 2000 rows", "  223: not the best-ranked candidate of their spectrum\n",
        "  444: a modification off its residue\n"}},
  };
  // The dot does not match a newline, so only the rest of the stamped line is replaced. The first
  // group keeps the start of the line, so a missing or misplaced line still shows as a difference.
  const std::regex time_stamp("(~~~~(Started|Finished) converting ).*\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    c.prepare(dir);
    std::vector<std::string> arguments = c.arguments;
    arguments[0] = dir.file(arguments[0]);
    // The library lies beside the table with the last extension exchanged: psm.tsv gives psm.msp
    // and result.txt gives result.msp.
    const std::string msp = arguments[0].substr(0, arguments[0].rfind('.')) + ".msp";
    std::string serial_library, serial_console;
    ProgramRun serial;
    // The count of 1 must stay first: its results are the measure for the others.
    for (const char* threads : {"1", "2", "7", "16"}) {
      SCOPED_TRACE(std::string("-t ") + threads);
      std::vector<std::string> with_threads = arguments;
      with_threads.insert(with_threads.end(), {"-t", threads});
      const ProgramRun run = runTrascon(dir, with_threads);
      const std::string console = std::regex_replace(run.out, time_stamp, "$1<time>\n");
      // Read straight after the run, because the next thread count writes to the same path.
      const std::string library = testing::readFile(msp);
      if (std::string(threads) == "1") {
        serial = run;
        serial_console = console;
        serial_library = library;
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(console.find("~~~~Finished converting <time>\n"), std::string::npos) << console;
        for (const std::string& line : c.said) EXPECT_NE(console.find(line), std::string::npos) << line;
        continue;
      }
      EXPECT_EQ(run.status, serial.status);
      EXPECT_EQ(run.err, serial.err);
      EXPECT_EQ(console, serial_console);
      // A plain truth check keeps a failure from printing two whole libraries.
      EXPECT_TRUE(library == serial_library) << "the libraries differ";
    }
  }
}

}  // namespace
}  // namespace trascon
