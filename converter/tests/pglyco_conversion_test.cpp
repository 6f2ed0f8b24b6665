/*
 * Converts small pGlyco result tables and checks the names of the records, the console text and,
 * for the fixture and the moved columns, the whole library. Most tests build their table from
 * header() and row(), then hand it to convertRows(), which supplies the spectra, runs the job and
 * returns the result, the names and the messages. A row finds its spectrum through a title that
 * row() and mgfFor() must spell alike. Positions in the table count from 1, those in the names
 * from 0.
 */
#include <gtest/gtest.h>

#include "mgf_index.h"
#include "name_tables.h"
#include "pglyco_conversion.h"
#include "test_support.h"

namespace trascon {
namespace {

using testing::ScratchDir;

// Name tables come first, then the raw files and the MGF index, and the table is read last. A
// failure in between gives 0, as a failed conversion does.
int convert(ConverterJob& job) {
  loadNameTables(job);
  if (!collectRawFiles(job, Engine::PGlyco) || !indexMgfFiles(job, Engine::PGlyco)) return 0;
  return convertPGlyco(job);
}

// Names only four of the 37 columns. The glycan column can be replaced because its title lists the
// units, in the order in which each row gives its counts.
std::string header(const std::string& glycan_column = "Glycan(N,H,A,F)") {
  return testing::tableRow(37, {{0, "GlySpec"}, {3, "Scan"}, {12, glycan_column}, {19, "TotalScore"}}) + "\n";
}

// A row of the table above; fields not named keep their defaults.
using Row = std::map<std::string, std::string>;

// Starts from a complete row that converts and replaces the fields a test names, so each test
// shows only what differs. The scan goes into both the spectrum title and the Scan cell. A key
// that is not in the list below is stored but changes no cell.
std::string row(const Row& overrides) {
  // By default the peptide is ALCJGTK with site 4, the J, which the names show as N: ALCNGTK. The
  // counts 4 5 0 1 belong to the units N, H, A and F of the default header.
  Row r = {{"scan", "1"}, {"peptide", "ALCJGTK"}, {"mods", ""}, {"glycan", "4 5 0 1"},
           {"site", "4"}, {"score", "20"},        {"rank", "1"}};
  for (const auto& [key, value] : overrides) r[key] = value;
  return testing::tableRow(37, {{0, "run2." + r["scan"] + "." + r["scan"] + ".3.0.dta"}, {3, r["scan"]},
                                {6, "900.5"}, {7, "3"}, {8, r["rank"]}, {9, r["peptide"]}, {10, r["mods"]},
                                {12, r["glycan"]}, {18, r["site"]}, {19, r["score"]}}) +
         "\n";
}

// Takes the number of scans, not a list: scans 1 to that number get a spectrum. The title must
// equal the first cell made by row(), .3.0.dta included.
std::string mgfFor(int scans) {
  std::string text;
  for (int scan = 1; scan <= scans; ++scan)
    text += "BEGIN IONS\nTITLE=run2." + std::to_string(scan) + "." + std::to_string(scan) +
            ".3.0.dta\nPEPMASS=900.5\n204.0867 10.0\nEND IONS\n";
  return text;
}

// Name lines of the converted table, one per record.
std::vector<std::string> nameLines(const std::string& msp) {
  std::vector<std::string> names;
  std::istringstream in(msp);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Name: ", 0) == 0) names.push_back(line.substr(6));
  return names;
}

// What one conversion left behind, held by value, so a test can use it after convertRows() has
// given up its folder.
struct Converted {
  int result;
  std::vector<std::string> names;
  std::string console;
};

// Offers spectra for scans 1 to 12, so a row with scan 13 has none. With the default threshold of
// 0 the default score of 20 passes.
Converted convertRows(const std::string& table, double threshold = 0) {
  ScratchDir dir;
  dir.write("run2_HCDFT.mgf", mgfFor(12));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.write("result.txt", table), "pglyco", console);
  job.score_threshold = threshold;
  Converted out;
  out.result = convert(job);
  out.names = nameLines(testing::readFile(dir.file("result.msp")));
  out.console = console.str();
  return out;
}

TEST(TrasconPGlyco, FixtureConvertsToTheExpectedLibrary) {
  ScratchDir dir;
  dir.copyFixtures("pglyco");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("pGlycoDB-GP-FDR-Pro-Quant-Site.txt"), "pglyco", console);
  ASSERT_EQ(convert(job), 1);
  EXPECT_EQ(job.output_path, dir.file("pGlycoDB-GP-FDR-Pro-Quant-Site.msp"));
  EXPECT_EQ(testing::readFile(job.output_path),
            testing::readFile(testing::fixturePath("pglyco/pGlycoDB-GP-FDR-Pro-Quant-Site.expected.msp")));
  EXPECT_EQ(console.str(),
            "line 5 (run2.1003.1003.2.0.dta) skipped: glycosylation site 2 is not an N of PEPNGTK.\n");
}

TEST(TrasconPGlyco, GroupsAreOrderedByPositionThenText) {
  struct Case {
    Row row;
    // In ALCJGTK the entry 3,Carbamidomethyl[C] becomes (2,C,CAM), placed before the glycan at
    // position 3. Where both share a position the text decides, so Deamidation comes before
    // G:G4H5F. The same modification given twice is written and counted once. In the glycan 4 5 0
    // 1 the zero is left out and the one has no digit: G4H5F.
    const char* expected;
  } cases[] = {
      {Row{{"mods", "3,Carbamidomethyl[C];"}}, "ALCNGTK/3_2(2,C,CAM)(3,N,G:G4H5F)"},
      {Row{}, "ALCNGTK/3_1(3,N,G:G4H5F)"},
      {Row{{"peptide", "QJGTMK"}, {"mods", "1,Gln->pyro-Glu[Q];5,Oxidation[M]"}, {"glycan", "2 3 1 0"}, {"site", "2"}},
       "QNGTMK/3_3(0,Q,Pyro-glu)(1,N,G:G2H3S)(4,M,Oxidation)"},
      {Row{{"mods", "4,Deamidation[N];4,Deamidation[N];"}}, "ALCNGTK/3_2(3,N,Deamidation)(3,N,G:G4H5F)"},
      {Row{{"mods", "7,Oxidation;"}}, "ALCNGTK/3_2(3,N,G:G4H5F)(6,K,Oxidation)"},
      {Row{{"glycan", "0 0 0 0 0"}}, "ALCNGTK/3_1(3,N,G:)"},  // zero counts beyond the unit list add nothing
      // Position 0 is the N-terminus: on the first residue, as MSFragger's N-terminal modifications.
      {Row{{"mods", "0,Acetyl[AnyN-term];"}}, "ALCNGTK/3_2(0,A,Acetyl)(3,N,G:G4H5F)"},
  };
  // Each case is a table of its own with a single row, so comparing the whole list also shows that
  // no second record appears.
  for (const Case& c : cases) {
    Converted out = convertRows(header() + row(c.row));
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.names, std::vector<std::string>{c.expected});
  }
}

// Scan 1 has exactly the threshold of 5 and stays. The others go for one reason each: score 4.99,
// rank 2, a rank that is no number, and a scan without a spectrum. None of them leaves a line on
// the console.
TEST(TrasconPGlyco, OnlyRankOneRowsAtOrAboveTheThresholdAreConverted) {
  const std::string table = header() + row(Row{{"scan", "1"}, {"score", "5"}}) + row(Row{{"scan", "2"}, {"score", "4.99"}}) +
                            row(Row{{"scan", "3"}, {"score", "50"}, {"rank", "2"}}) + row(Row{{"scan", "4"}, {"rank", "x"}}) +
                            row(Row{{"scan", "13"}});  // not in the MGF files
  Converted out = convertRows(table, 5);
  EXPECT_EQ(out.result, 1);
  // The rows share peptide, charge and glycan, so their names would be equal; only the number of
  // records is checked.
  ASSERT_EQ(out.names.size(), 1u);
  EXPECT_EQ(out.console, "");
}

TEST(TrasconPGlyco, RowsWithoutAUsableSiteOrWithModsOrCountsThatCannotBePlacedAreNotWritten) {
  const std::string table =
      header() + row(Row{{"scan", "1"}, {"site", "x"}}) + row(Row{{"scan", "2"}, {"site", "9"}}) +
      row(Row{{"scan", "3"}, {"site", "3"}}) + row(Row{{"scan", "4"}, {"mods", "0,Acetyl;"}}) +
      row(Row{{"scan", "5"}, {"mods", "9,Oxidation;"}}) + row(Row{{"scan", "6"}, {"mods", "2,[C];"}}) +
      row(Row{{"scan", "7"}, {"mods", "Oxidation[M];"}}) + row(Row{{"scan", "8"}, {"mods", "2,Oxidation[M];"}}) +
      row(Row{{"scan", "9"}, {"glycan", "4 -5 0 1"}}) + row(Row{{"scan", "10"}, {"glycan", "4 5 0 1 2"}}) +
      row(Row{{"scan", "11"}, {"mods", "3,Carbamidomethyl[C];"}});
  Converted out = convertRows(table);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.names, (std::vector<std::string>{"ALCNGTK/3_2(2,C,CAM)(3,N,G:G4H5F)"}));
  // Position 0 is refused here because 0,Acetyl has no bracket, while 0,Acetyl[AnyN-term] is
  // accepted in the test of the groups. A fifth count of 2 is refused too, although a fifth count
  // of 0 passes there. A wrong site says "skipped", the other faults say that the row is not
  // written.
  EXPECT_EQ(out.console,
            "line 2 (run2.1.1.3.0.dta) skipped: glycosylation site x is not an N of ALCNGTK.\n"
            "line 3 (run2.2.2.3.0.dta) skipped: glycosylation site 9 is not an N of ALCNGTK.\n"
            "line 4 (run2.3.3.3.0.dta) skipped: glycosylation site 3 is not an N of ALCNGTK.\n"
            "line 5 (run2.4.4.3.0.dta): modification 0,Acetyl names no residue of ALCNGTK; the row is not written.\n"
            "line 6 (run2.5.5.3.0.dta): modification 9,Oxidation names no residue of ALCNGTK; the row is not "
            "written.\n"
            "line 7 (run2.6.6.3.0.dta): modification 2,[C] has no name; the row is not written.\n"
            "line 8 (run2.7.7.3.0.dta): modification Oxidation[M] has no position; the row is not written.\n"
            "line 9 (run2.8.8.3.0.dta): modification 2,Oxidation[M] names M, but residue 2 of ALCNGTK is L; the "
            "row is not written.\n"
            "line 10 (run2.9.9.3.0.dta): glycan \"4 -5 0 1\": count \"-5\" is no whole number of 0 or more; the "
            "row is not written.\n"
            "line 11 (run2.10.10.3.0.dta): glycan \"4 5 0 1 2\": 5 counts for the header's 4 glycan units; the row "
            "is not written.\n");
}

TEST(TrasconPGlyco, HeaderMustNameKnownGlycanUnits) {
  // One unknown unit stops the whole conversion, since its counts could not be named in any row.
  Converted unknown = convertRows(header("Glycan(N,H,X)") + row({}));
  EXPECT_EQ(unknown.result, 0);
  EXPECT_EQ(unknown.console, "Xnot found\n");
  EXPECT_TRUE(unknown.names.empty());

  // pGlyco3 names N-glycolylneuraminic acid "G".
  Converted neugc = convertRows(header("Glycan(H,N,A,G,F)") + row(Row{{"glycan", "5 4 1 2 0"}}));
  EXPECT_EQ(neugc.result, 1);
  EXPECT_EQ(neugc.names, std::vector<std::string>{"ALCNGTK/3_1(3,N,G:G4H5SSg2)"});

  // The message counts columns from 1, so column 13 is index 12, the place header() fills.
  Converted wrong = convertRows(header("Composition") + row({}));
  EXPECT_EQ(wrong.result, 0);
  EXPECT_NE(wrong.console.find("column 13 of its header is \"Composition\", not the Glycan(...) column"),
            std::string::npos);
}

TEST(TrasconPGlyco, ColumnsAreFoundByNameWhenIonColumnsMoveThem) {
  // pGlyco3 tables hold a varying number of "Ion_" columns, which moves TotalFDR and Proteins.
  const std::string old_header =
      testing::tableRow(37, {{0, "GlySpec"}, {3, "Scan"}, {12, "Glycan(N,H,A,F)"}, {35, "TotalFDR"}, {36, "Proteins"}});
  const std::string old_row = testing::tableRow(
      37, {{0, "run2.1.1.3.0.dta"}, {3, "1"}, {4, "3.5"}, {6, "900.5"}, {7, "3"}, {8, "1"}, {9, "ALCJGTK"},
           {12, "4 5 0 1"}, {13, "N(4)H(5)F(1)"}, {18, "4"}, {19, "20"}, {20, "7"}, {21, "13"}, {35, "0.01"},
           {36, "sp|P1|A"}});
  // The peptide moves from column 9 to 7, the charge from 7 to 5 and the score from 19 to 13. The
  // glycan units change places as well, from N,H to H,N.
  const std::string new_header = testing::tableRow(
      24, {{0, "GlySpec"}, {1, "RawName"}, {2, "Scan"}, {3, "RT"}, {4, "PrecursorMZ"}, {5, "Charge"}, {6, "Rank"},
           {7, "Peptide"}, {8, "Mod"}, {9, "Glycan(H,N,A,F)"}, {10, "GlycanComposition"}, {11, "GlySite"},
           {12, "Glycan(H,N)"}, {13, "TotalScore"}, {14, "PepScore"}, {15, "GlyScore"}, {16, "Ion_163.06"},
           {17, "Ion_366.14"}, {18, "Ion_204.09"}, {19, "TotalFDR"}, {20, "Proteins"}});
  // The counts 5 4 0 1 follow the new order of units and mean the same glycan as 4 5 0 1 above.
  // RawName is set to a different text, which must not reach the output.
  const std::string new_row = testing::tableRow(
      24, {{0, "run2.1.1.3.0.dta"}, {1, "other"}, {2, "1"}, {3, "3.5"}, {4, "900.5"}, {5, "3"}, {6, "1"},
           {7, "ALCJGTK"}, {9, "5 4 0 1"}, {10, "N(4)H(5)F(1)"}, {11, "4"}, {13, "20"}, {14, "7"}, {15, "13"},
           {19, "0.01"}, {20, "sp|P1|A"}});
  ScratchDir dir;
  dir.write("run2_HCDFT.mgf", mgfFor(1));
  std::ostringstream console;
  ConverterJob old_job = testing::makeJob(dir.write("old.txt", old_header + "\n" + old_row + "\n"), "pglyco", console);
  ASSERT_EQ(convert(old_job), 1);
  const std::string expected = testing::readFile(old_job.output_path);
  // Checks that the old table really delivered its scores and TotalFDR, so that the comparison
  // below does not pass on values missing from both files.
  ASSERT_NE(expected.find(" TotalFDR=0.01 TotalScore=20 PepScore=7 GlyScore=13 "), std::string::npos);

  // The header test still looks at column 12, which this table fills with a second glycan column.
  ConverterJob new_job = testing::makeJob(dir.write("new.txt", new_header + "\n" + new_row + "\n"), "pglyco", console);
  ASSERT_EQ(convert(new_job), 1);
  EXPECT_EQ(testing::readFile(new_job.output_path), expected);
}

// Only an ending .txt is replaced. In result.txt.gz it is not at the end, so the full name stays
// and .msp is added.
TEST(TrasconPGlyco, OutputPathReplacesOnlyAFinalTxt) {
  EXPECT_EQ(pglycoOutputPath("d/result.txt"), "d/result.msp");
  EXPECT_EQ(pglycoOutputPath("result.txt.gz"), "result.txt.gz.msp");
}

}  // namespace
}  // namespace trascon
