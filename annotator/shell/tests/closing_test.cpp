// The end of a run: the closing summary, the diagnostics on standard error and in the log
// file, and a kind of message cut short on the console.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "run_report/diagnostic_groups.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runVelmoraApart;
using testing::TempDir;

std::string summaryOf(const std::string& console) {
  const size_t at = console.find("Summary: ");
  return at == std::string::npos ? "" : testing::withoutTimes(console.substr(at));
}

// The golden library's third record was read with annotations: said once, in the log.
const std::string kCarried =
    "! input.msp already carries annotations (the first at line 22): labels are appended to "
    "them.\n";

void copyGolden(const TempDir& dir, const std::string& name) {
  fs::copy_file(fs::path(VELMORA_TEST_DIR) / "golden" / name / "input.msp", dir.file("input.msp"));
}

TEST(Closing, SummaryOfAGoldenRunAddsUpAsCountedByHand) {
  TempDir dir("closing-golden");
  copyGolden(dir, "plain_ppm");
  std::string out, err;
  ASSERT_EQ(runVelmoraApart(dir.path, "input.msp output.msp", out, err), 1);
  // LGESPK/2: 16 peaks, 3 unassigned (208.1444 at 90, 272.1605 at 140, 400.0000 at 75.6,
  // stored as 75), intensity 12685 of which 305 unassigned. PEPTIDEK/1: 4 peaks, 300.0000 at
  // 50 unassigned, intensity 2150. AMCK/2: 3 peaks, all assigned, intensity 2200.
  // Peaks 23, assigned 19 (82.6 %); intensity 17035, assigned 16680 (97.9 %).
  EXPECT_EQ(summaryOf(out),
            "Summary: 3 records read, 3 annotated, 0 set aside\n"
            "Peaks: 23, 19 of them assigned (82.6 %), with 97.9 % of the intensity\n"
            "Time: <elapsed>\n"
            "Output: output.msp\n"
            "Log: output.msp.log (1 message)\n");
  EXPECT_EQ(err, kCarried);
  EXPECT_EQ(readFile(dir.file("output.msp.log")), kCarried);
}

TEST(Closing, NamesEveryFileTheRunWrote) {
  TempDir dir("closing-files");
  copyGolden(dir, "plain_ppm");
  std::string out, err;
  ASSERT_EQ(runVelmoraApart(dir.path,
                            "input.msp output.msp --mzspeclib lib.mzSpecLib.txt --summary "
                            "--report page.html --report-records LGESPK/2,NOT_THERE/3",
                            out, err),
            1)
      << err;
  // A name no annotated record has is told on the console and in the log.
  const std::string warning =
      "! --report-records: no annotated record is named NOT_THERE/3; the report draws none "
      "for it.\n";
  EXPECT_EQ(err, kCarried + warning);
  EXPECT_EQ(readFile(dir.file("output.msp.log")), kCarried + warning);
  const std::string summary = summaryOf(out);
  EXPECT_NE(summary.find("Output: output.msp\n"
                         "Log: output.msp.log (2 messages)\n"
                         "mzSpecLib: lib.mzSpecLib.txt\n"
                         "Report: page.html\n"
                         "Summary file: output.msp.summary\n"),
            std::string::npos)
      << summary;
  for (const char* file : {"lib.mzSpecLib.txt", "page.html", "output.msp.summary"})
    EXPECT_TRUE(fs::exists(dir.file(file))) << file;
  // Every name found: no warning, no log.
  ASSERT_EQ(runVelmoraApart(dir.path, "input.msp output.msp --report page.html "
                                      "--report-records LGESPK/2,PEPTIDEK/1,LGESPK/2",
                            out, err),
            1);
  EXPECT_EQ(err, kCarried);
  EXPECT_EQ(readFile(dir.file("output.msp.log")), kCarried);
  // A run the check stops has not seen the library's names: no such warning.
  dir.write("bad.msp", "Name: PEPTIDEK/2\nComment: Mods=1/3,C,CAM\nNum peaks: 1\n147.1128 1000\n\n");
  ASSERT_EQ(runVelmoraApart(dir.path, "bad.msp bad_out.msp --report bad.html --report-records NOT_THERE/3",
                            out, err),
            0);
  EXPECT_EQ(err.find("--report-records"), std::string::npos) << err;
}

// The value of a "key value" line of a summary file.
std::string summaryValue(const std::string& summary, const std::string& key) {
  const size_t at = summary.find("\n" + key + " ");
  if (at == std::string::npos) return "<no " + key + " line>";
  const size_t begin = at + key.size() + 2;
  return summary.substr(begin, summary.find('\n', begin) - begin);
}

TEST(Closing, TheSummaryFileRecordsWhereTheResultsCameFrom) {
  TempDir dir("closing-provenance");
  copyGolden(dir, "plain_ppm");
  dir.write("mod_added.txt", "");
  const fs::path here = fs::canonical(dir.path);
  const fs::path installed = fs::path(VELMORA_BINARY).parent_path().parent_path() / "share" / "velmora";
  std::string out, err;
  ASSERT_EQ(runVelmoraApart(dir.path, "input.msp output.msp --summary -t 2 -r 10ppm "
                                      "--mzspeclib 'lib x.txt'",
                            out, err),
            1)
      << err;
  const std::string summary = readFile(dir.file("output.msp.summary"));
  const std::pair<const char*, std::string> expected[] = {
      {"version", "3.2.6"},
      {"command", "Velmora input.msp output.msp --summary -t 2 -r 10ppm --mzspeclib 'lib x.txt'"},
      {"input", (here / "input.msp").string()},
      {"output", (here / "output.msp").string()},
      {"element-file", (fs::canonical(installed) / "element_mw.txt").string()},
      {"mod-file", (here / "mod_added.txt").string()},
      {"threads", "2"},
      {"mzspeclib", (here / "lib x.txt").string()},
      {"report", "none"},
      {"assay-library", "none"},
      {"tolerance", "10 ppm"},
      {"finished", "1"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(summaryValue(summary, key), value) << key;
  EXPECT_TRUE(std::regex_match(summaryValue(summary, "started"),
                               std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z")))
      << summary;
  EXPECT_TRUE(std::regex_match(summaryValue(summary, "revision"), std::regex("none|[0-9a-f]{7,40}")));

  // A run the check stops records itself too.
  dir.write("bad.msp", "Name: PEPTIDEK/2\nComment: Mods=1/3,C,CAM\nNum peaks: 1\n147.1128 1000\n\n");
  ASSERT_EQ(runVelmoraApart(dir.path, "bad.msp bad_out.msp --summary", out, err), 0);
  const std::string refused = readFile(dir.file("bad_out.msp.summary"));
  EXPECT_EQ(summaryValue(refused, "finished"), "0");
  EXPECT_EQ(summaryValue(refused, "records-annotated"), "0");
}

TEST(Closing, DiagnosticsGoToStandardErrorAndTheLogFile) {
  TempDir dir("closing-stop");
  copyGolden(dir, "stop_at_faulty_record");
  std::string out, err;
  ASSERT_EQ(runVelmoraApart(dir.path, "input.msp output.msp", out, err), 0);
  const std::string message = "! mod_formula NotAModification not found.\n";
  EXPECT_EQ(err, message);
  EXPECT_EQ(out.find('!'), std::string::npos);
  // The second record stopped the run: only LGESPK/2 (2 peaks, both assigned) is written.
  EXPECT_EQ(summaryOf(out),
            "Summary: 3 records read, 1 annotated, 0 set aside, 2 not annotated\n"
            "Peaks: 2, 2 of them assigned (100.0 %), with 100.0 % of the intensity\n"
            "Time: <elapsed>\n"
            "Output: output.msp\n"
            "Log: output.msp.log (1 message)\n");
  EXPECT_NE(out.find("Annotate spectra:\nSummary: "), std::string::npos) << out;
  EXPECT_EQ(readFile(dir.file("output.msp.log")), message);

  // A later run without messages takes the log away: it would tell of another output.
  dir.write("input.msp", "Name: PEPTIDEK/1\nComment: Mods=0\nNum peaks: 1\n147.1128 1000\n\n");
  ASSERT_EQ(runVelmoraApart(dir.path, "input.msp output.msp", out, err), 1);
  EXPECT_FALSE(fs::exists(dir.file("output.msp.log")));
  EXPECT_EQ(out.find("Log: "), std::string::npos);
}

TEST(Closing, AKindOfManyMessagesIsCutShortOnTheConsoleOnly) {
  TempDir dir("closing-many");
  // Eight records whose recorded precursor m/z is far from the theoretical one.
  std::string library;
  for (int i = 0; i < 8; ++i)
    library += "Name: PEPTIDEK/2\nComment: Mods=0 Parent=470.0\nNum peaks: 1\n147.1128 1000\n\n";
  dir.write("lib.msp", library);
  std::string out, err;
  ASSERT_EQ(runVelmoraApart(dir.path, "lib.msp out.msp", out, err), 1);
  const std::string log = readFile(dir.file("out.msp.log"));
  // The eight messages, then the hint that names their cause.
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 9) << log;
  EXPECT_NE(log.find("\nHint: precursor warnings by cause: 0 +1, 0 +2 and 0 +3 13C offsets"),
            std::string::npos);
  EXPECT_EQ(log.rfind("! line 2: theoretical m/z=", 0), 0u) << log;
  const std::string header =
      "! 8 messages of one kind, the first 5 here and all in out.msp.log: recorded precursor "
      "m/z too far from the theoretical one\n";
  // The header, then the first five lines of the log.
  size_t fifth = 0;
  for (int i = 0; i < 5; ++i) fifth = log.find('\n', fifth) + 1;
  EXPECT_EQ(err, header + log.substr(0, fifth));
  EXPECT_NE(out.find("Log: out.msp.log (8 messages and 1 hint)\n"), std::string::npos);

  // A silent run shows none of them, and the log still holds them all.
  ASSERT_EQ(runVelmoraApart(dir.path, "lib.msp silent.msp -p n", out, err), 1);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "\nVelmora v3.2.6: Tolerance: 20 ppm\n");
  EXPECT_EQ(readFile(dir.file("silent.msp.log")), log);
}

TEST(Closing, NoLogBesideAnOutputThatIsNoFile) {
  TempDir dir("closing-devnull");
  dir.write("lib.msp", "Name: PEPTIDEK/2\nComment: Mods=0 Parent=470.0\nNum peaks: 1\n147.1128 1000\n\n");
  std::string out, err;
  ASSERT_EQ(runVelmoraApart(dir.path, "lib.msp /dev/null", out, err), 1);
  EXPECT_FALSE(fs::exists("/dev/null.log"));
  EXPECT_NE(err.find("is too big for PEPTIDEK/2"), std::string::npos);
  EXPECT_EQ(out.find("Log: "), std::string::npos);
}

TEST(Closing, MessagesAreOfOneKindByTheirTextWithoutTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"! line 12: theoretical m/z=464.7 experimental m/z=470 difference=11.5ppm is too big for "
       "PEPTIDEK/2_0\n",
       "recorded precursor m/z too far from the theoretical one"},
      {"!2 Unknown ion: Int/PE\n", "ions of an unknown series, left without modification losses"},
      {"! mod_added.txt line 3 has no tab between name and formula; skipped.\n",
       "lines of mod_added.txt without a tab, skipped"},
      {"! line 7 Name: PEPTIDEK/2: mod /3,C,CAM do not match sequence.\n",
       "Name: PEPTIDEK/2: mod /3,C,CAM do not match sequence."},
      {"! line 8: glycan G:G2H-1 on NK/2 has a negative unit count.\n",
       "glycan G:G2H-1 on NK/2 has a negative unit count."},
      {"! input x.msp not found.\n", "! input x.msp not found."},
  };
  for (const auto& [message, kind] : cases) EXPECT_EQ(diagnosticKind(message), kind) << message;
}

TEST(Closing, ConsoleKeepsTheLogUnlessAKindRunsLong) {
  const std::string a = "! line 1: X is not an aa.\n", b = "! mod_formula Q not found.\n";
  std::string many;
  for (int i = 1; i <= 7; ++i) many += "!1 Unknown ion: y" + std::to_string(i) + "\n";
  // Up to five of a kind, or no log file to hold the rest: unchanged.
  const std::string five = many.substr(0, many.find("!1 Unknown ion: y6"));
  EXPECT_EQ(consoleDiagnostics(a + five + b, "o.log"), a + five + b);
  EXPECT_EQ(consoleDiagnostics(a + many + b, ""), a + many + b);
  // Seven: the count before the first, the order of the others kept.
  EXPECT_EQ(consoleDiagnostics(a + many + b, "o.log"),
            a +
                "! 7 messages of one kind, the first 5 here and all in o.log: ions of an unknown "
                "series, left without modification losses\n" +
                five + b);
}

}  // namespace
}  // namespace velmora
