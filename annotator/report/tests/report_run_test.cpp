// Whole runs of the real binary with --report: what the page says of a run that stopped, and
// the messages of many records counted by kind.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "chemistry/annotator_context.h"
#include "report/quality_report.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::readFile;
using testing::runVelmora;
using testing::TempDir;

std::string mspRecord(const std::string& name, const std::string& comment, const std::string& peaks = "2") {
  std::string r = "Name: " + name + "\n";
  if (!comment.empty()) r += "Comment: " + comment + "\n";
  if (peaks == "none") return r + "100.0 10\n\n";
  return r + "Num peaks: " + peaks + "\n100.0 10\n200.0 20\n\n";
}

// The page's list of warnings, kind -> count, in order.
std::vector<std::pair<std::string, int>> warningsOf(const std::string& page) {
  std::vector<std::pair<std::string, int>> kinds;
  const size_t begin = page.find("<td id=\"warnings\"");
  const std::string cell = page.substr(begin, page.find("</td>", begin) - begin);
  static const std::regex item("<li>(.*?): ([0-9]+)</li>");
  for (std::sregex_iterator it(cell.begin(), cell.end(), item), end; it != end; ++it)
    kinds.emplace_back((*it)[1], std::stoi((*it)[2]));
  return kinds;
}

TEST(ReportRun, ARefusedLibraryTellsWhyTheRunStoppedAndCountsFaultsByKind) {
  // Each fault of the format check twice, in two records of different names.
  const std::vector<std::pair<std::string, std::string>> faults = {
      {"PEPTIDEK", "Comment: Mods=0 Parent=400"},                 // no / in the Name line
      {"/2", "Comment: Mods=0 Parent=400"},                       // no peptide
      {"PEPTXDEK/2", "Comment: Mods=0 Parent=400"},               // no residue X
      {"PEPTIDEK/150", "Comment: Mods=0 Parent=400"},             // charge out of range
      {"PEPTIDEK/2", "Comment: Parent=400"},                      // no Mods=
      {"PEPTIDEK/2", "Comment: Mods=1(20,K,Oxidation) Parent=400"},  // beyond the peptide
      {"PEPTIDEK/2", "Comment: Mods=1(1,C,Carbamidomethyl) Parent=400"},  // E at 1, not C
      {"PEPTIDEK/2", "Comment: Mods=1(2,P,NoSuchMod) Parent=400"},  // no row
  };
  std::string library;
  for (const auto& [name, comment] : faults) {
    // Another record of the same fault: a longer peptide, or another charge.
    std::string other = name;
    if (other.find("PEPTIDEK") != std::string::npos) other.replace(other.find("PEPTIDEK"), 8, "PEPTIDEKK");
    else if (other.find("PEPTXDEK") != std::string::npos) other = "APEPTXDEK/2";
    else other = "/3";
    library += mspRecord(name, comment.substr(9)) + mspRecord(other, comment.substr(9));
  }
  library += mspRecord("PEPTIDEK/2", "Mods=0 Parent=400", "none");  // no Num peaks line
  library += mspRecord("PEPTIDEKK/2", "Mods=0 Parent=400", "none");
  TempDir dir("report-refused");
  dir.write("lib.msp", library);
  std::string console;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp --report q.html", console), 0) << console;
  const std::string page = readFile(dir.file("q.html"));
  EXPECT_EQ(page.find("Annotated into"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"run-stopped\" class=\"stopped\">The run stopped: the format check found 18 "
                      "faulty records, and no other record. No record was annotated.</p>"),
            std::string::npos)
      << page.substr(0, 2000);
  EXPECT_NE(page.find("id=\"not-annotated\">18</td>"), std::string::npos);
  const auto kinds = warningsOf(page);
  EXPECT_EQ(kinds.size(), faults.size() + 1) << console;
  for (const auto& [kind, count] : kinds) EXPECT_EQ(count, 2) << kind;
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds[0].first, "Name line without a /");
}

TEST(ReportRun, ARunStoppedAtAFailingRecordNamesItAndWhereTheRecordsBeforeItAre) {
  const std::string good = mspRecord("PEPTIDEK/2", "Mods=0 Parent=465.2");
  // A glycan of more sub-compositions than the annotator makes: the run stops there.
  const std::string failing = mspRecord("AVNKTQPSVR/2", "Mods=1/2,N,G:G316H316 Parent=900.0");
  TempDir dir("report-failing");
  dir.write("lib.msp", good + good + failing + good);
  std::string console;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp --report q.html", console), 0) << console;
  const std::string page = readFile(dir.file("q.html"));
  EXPECT_EQ(page.find("Annotated into"), std::string::npos);
  EXPECT_NE(page.find("The run stopped: line 14: glycan G:G316H316 on AVNKTQPSVR/2 would give more than"),
            std::string::npos)
      << page.substr(0, 2000);
  EXPECT_NE(page.find("cannot be annotated. The 2 records annotated before the stop are in out.msp.</p>"),
            std::string::npos);
  EXPECT_NE(page.find("id=\"not-annotated\">2</td>"), std::string::npos);
}

// Kinds counted in the order they first came, however many messages: a check that repeats the
// record's name in every message makes as many texts as records, and 20 kinds are listed.
TEST(ReportWarnings, CountedByKindInTheOrderTheyFirstCame) {
  AnnotatorContext ctx;
  ctx.log += "Hint: the library may need recalibration\n";  // a section of its own
  const int kRecords = 3000;
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    ctx.log += "! line " + std::to_string(4 * i + 1) + " Name: PEP" + n + "XK/2: X is not a residue.\n";
    if (i % 2 == 0) ctx.log += "! line " + std::to_string(4 * i + 2) + ": mod Foo in 1(" + n + ",P,Foo) unknown.\n";
    if (i % 100 == 0) ctx.log += "! kind " + std::to_string(i / 100) + " of its own\n";
  }
  const auto kinds = warningsByKind(ctx);
  ASSERT_EQ(kinds.size(), 21u);
  EXPECT_EQ(kinds[0], (std::pair<std::string, long long>{"letters of the peptide that are not residues", kRecords}));
  EXPECT_EQ(kinds[1], (std::pair<std::string, long long>{"modification without a row: Foo", kRecords / 2}));
  EXPECT_EQ(kinds[2], (std::pair<std::string, long long>{"! kind 0 of its own", 1}));
  EXPECT_EQ(kinds[19], (std::pair<std::string, long long>{"! kind 17 of its own", 1}));
  // kind 18 .. kind 29
  EXPECT_EQ(kinds[20], (std::pair<std::string, long long>{"12 other kinds", 12}));
}

}  // namespace
}  // namespace velmora
