/*
 * Runs MSFragger conversions in scratch folders and checks three things: the text of the library
 * written, the lines sent to the console and the counters kept in the job. A typical test puts a
 * psm.tsv beside an MGF file, and the Spectrum cell of a row has the same text as the TITLE of its
 * spectrum. The job writes its console to a string stream, so messages can be compared word for
 * word. Tests of one step go through the local convert(), while those that need the closing report
 * call runConversion(). Two tests call the modification text and output path functions directly,
 * without any table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion_run.h"
#include "mgf_index.h"
#include "msfragger_conversion.h"
#include "name_tables.h"
#include "real_data.h"
#include "test_support.h"

namespace trascon {
namespace {

using testing::ScratchDir;

// Takes a job through the steps in the order they need: name tables, raw files, MGF index, then
// the table itself. A failed preparation gives 0, the same value the tests expect from a failed
// conversion, so ASSERT_EQ(convert(job), 1) covers all the steps.
int convert(ConverterJob& job) {
  loadNameTables(job);
  // The || stops at the first failure, so indexing does not start when the raw files could not be
  // collected.
  if (!collectRawFiles(job, Engine::MSFragger) || !indexMgfFiles(job, Engine::MSFragger)) return 0;
  return convertMSFragger(job);
}

// The 27 columns of the older layout. The tests fill cells by index from 0: Spectrum 0, Peptide 2,
// Charge 5, Calculated M/Z 12, Delta Mass 13, Hyperscore 15, Assigned Modifications 23, Observed
// Modifications 24, Protein 26. Adding or moving a column here means changing those indexes and
// the width 27 in each row.
const char* kOldHeader =
    "Spectrum\tSpectrum File\tPeptide\tModified Peptide\tPeptide Length\tCharge\tRetention\tObserved Mass\t"
    "Calibrated Observed Mass\tObserved M/Z\tCalibrated Observed M/Z\tCalculated Peptide Mass\tCalculated M/Z\t"
    "Delta Mass\tExpectation\tHyperscore\tNextscore\tPeptideProphet Probability\tNumber of Enzymatic Termini\t"
    "Number of Missed Cleavages\tProtein Start\tProtein End\tIntensity\tAssigned Modifications\t"
    "Observed Modifications\tIs Unique\tProtein\n";

std::string mgfFor(const std::vector<int>& scans) {
  std::string text;
  for (int scan : scans)
    text += "BEGIN IONS\nTITLE=run1." + std::to_string(scan) + "." + std::to_string(scan) +
            ".2\nPEPMASS=500.0\n100.0 1.0\nEND IONS\n";
  return text;
}

// Makes one row for kOldHeader. The precursor 500.25 and the mass difference 2.0 are fixed, so a
// test changes only the score, the charge and the observed modification. Charge is text, which
// lets a test pass values that are no number.
std::string oldRow(int scan, const std::string& score, const std::string& charge = "2",
                   const std::string& observed = "") {
  return testing::tableRow(27, {{0, "run1." + std::to_string(scan) + "." + std::to_string(scan) + ".2"},
                                {2, "PEPTIDEK"}, {5, charge}, {12, "500.25"}, {13, "2.0"}, {15, score},
                                {24, observed}}) + "\n";
}

// The whole file is compared, so a change of spacing, number format or record order fails here as
// well. The empty console shows that this table converts without a single message.
TEST(TrasconMSFragger, FixtureConvertsToTheExpectedLibrary) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(convert(job), 1);
  EXPECT_EQ(job.output_path, dir.file("psm.msp"));
  EXPECT_EQ(testing::readFile(job.output_path), testing::readFile(testing::fixturePath("msfragger/psm.expected.msp")));
  EXPECT_EQ(console.str(), "");
}

// Goes through runConversion() because the summary of unknown masses and the row counts are part
// of what is checked. The run still returns 1 although one of the 12 rows is left out.
TEST(TrasconMSFragger, CommonModificationsAreNamedAndARowWithAnUnknownMassIsNotWritten) {
  ScratchDir dir;
  dir.copyFixtures("msfragger-mods");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(runConversion(job), 1) << console.str();
  std::vector<std::string> names;
  std::istringstream msp(testing::readFile(job.output_path));
  // rfind with start 0 can match only at the beginning of the line, so this is a prefix test. The
  // 6 in substr is the length of "Name: ".
  for (std::string line; std::getline(msp, line);)
    if (line.rfind("Name: ", 0) == 0) names.push_back(line.substr(6));
  // A name reads peptide/charge_count, then one group per modification with its position counted
  // from 0. TLSDYK/3_2 thus has charge 3 and two groups, the second on K at position 5, the sixth
  // residue. The order of the names is compared too.
  EXPECT_EQ(names, (std::vector<std::string>{"SAMPLEK/2_1(0,S,Acetyl)", "GASPEPK/2_1(2,S,Phospho)",
                                             "LLTPEGK/2_1(2,T,Phospho)", "AVYDEK/2_1(2,Y,Phospho)",
                                             "LNGSDEK/2_1(1,N,Deamidated)", "AQLEGK/2_1(1,Q,Deamidated)",
                                             "QLEGTK/2_1(0,Q,Gln->pyro-Glu)", "EVLTGK/2_1(0,E,Glu->pyro-Glu)",
                                             "TLSDYK/3_2(0,T,TMT6plex)(5,K,TMT6plex)",
                                             "MCDEK/2_3(0,M,Oxidation)(1,C,CAM)(0,M,Acetyl)",
                                             "LVFGK/2_1(4,K,Amidated)"}));
  // One unbroken text is searched for, which fixes the order of the report: the unknown mass, the
  // records written, the rows left out with their reason, then the closing line. The search ends
  // before the rest of that last line, whose content is left open.
  EXPECT_NE(console.str().find(
                "\nUnknown modification 305.0682 on C (as 2C(305.0682) on line 11): 1 row not written. To convert "
                "such rows, add the line 305.0682<TAB>C<TAB><name> to trascon_mods.txt and give Velmora the name "
                "with its formula in mod_added.txt.\n"
                "Records written: 11 of 12 rows, to " + job.output_path + ".\n"
                "Rows not written: 1, listed in " + job.output_path + ".rows-not-written.tsv\n"
                "  1: a modification that no table maps\n~~~~Finished converting "),
            std::string::npos)
      << console.str();
}

// The same table is converted three times with a different trascon_mods.txt: a good one, one with
// a faulty line, and one that exists but is no file. Only the first may succeed.
TEST(TrasconMSFragger, UserModificationsNameWhatTheBuiltInTableDoesNotAndAFaultyFileStopsTheRun) {
  ScratchDir dir;
  dir.copyFixtures("msfragger-mods");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  job.data_directory = dir.path().string();  // the installed folder, looked in after the working directory
  // The line starting with # is not counted, so the message below reports 1 row.
  dir.write("trascon_mods.txt", "# lab modifications\n305.0682\tC\tGlutathione\n");
  ASSERT_EQ(runConversion(job), 1) << console.str();
  EXPECT_NE(testing::readFile(job.output_path).find("Name: ACDLK/2_1(1,C,Glutathione)\n"), std::string::npos);
  EXPECT_NE(console.str().find("Modifications by mass from " + dir.file("trascon_mods.txt") +
                               " (1 row) are tried before the built-in table.\n"),
            std::string::npos);

  // The name is missing: two fields where three are needed. The run must return 0 instead of going
  // on with the built-in table alone.
  dir.write("trascon_mods.txt", "305.0682\tC\n");
  // A new stream and a new job keep the messages of the good run out of the checks that follow.
  std::ostringstream faulty_console;
  ConverterJob faulty = testing::makeJob(dir.file("psm.tsv"), "msfragger", faulty_console);
  faulty.data_directory = dir.path().string();
  EXPECT_EQ(runConversion(faulty), 0);
  EXPECT_NE(faulty_console.str().find(dir.file("trascon_mods.txt") + " line 1: expected a mass, a tab, the "
                                      "residues, a tab and a name (305.0682\tC).\n"),
            std::string::npos);
  // Without this closing line the console cannot be mistaken for that of a finished run.
  EXPECT_EQ(faulty_console.str().find("~~~~Finished"), std::string::npos);

  // One that is there and cannot be read stops the run as well: its rows are not left out unsaid.
  std::filesystem::remove(dir.file("trascon_mods.txt"));
  // A directory under the file's name exists but cannot be read as text. The file had to be
  // removed first, since both cannot have the same path.
  std::filesystem::create_directory(dir.file("trascon_mods.txt"));
  std::ostringstream unreadable_console;
  ConverterJob unreadable = testing::makeJob(dir.file("psm.tsv"), "msfragger", unreadable_console);
  unreadable.data_directory = dir.path().string();
  EXPECT_EQ(runConversion(unreadable), 0);
  EXPECT_NE(unreadable_console.str().find(dir.file("trascon_mods.txt") + " can not be read (Is a directory).\n"),
            std::string::npos)
      << unreadable_console.str();
}

// Calls the text builder directly, so the job needs its name tables but no files. The cases cover
// the three columns a modification can come from, alone and together.
TEST(TrasconMSFragger, ModificationTextFromAssignedObservedAndGlycanColumns) {
  ConverterJob job;
  loadNameTables(job);
  struct Case {
    const char* peptide;
    const char* assigned;
    const char* observed;
    const char* total_glycan;
    // Number of groups, then the groups. Assigned positions count from 1 and groups from 0, so
    // 5C(57.0215) becomes (4,C,CAM), and N-term falls on residue 0. Assigned modifications keep
    // the order of their cell, and the glycan follows them. In a glycan a count of 1 is written
    // without its digit: HexNAc(4)Hex(5)Fuc(1)NeuAc(2) gives G4H5FS2.
    const char* expected;
  } cases[] = {
      {"MPEPCK", "5C(57.0215), 1M(15.9949)", "", "", "2(4,C,CAM)(0,M,Oxidation)"},
      {"PEPTCK", "5C(57.0215),N-term(42.0106)", "", "", "2(4,C,CAM)(0,P,Acetyl)"},
      {"PEPTCK", "N-term(42.0106)", "", "", "1(0,P,Acetyl)"},
      {"PEPNGTK", "", "HexNAc(4)Hex(5)", "", "1(3,N,G:G4H5)"},
      {"PEPNGTK", "", "HexNAc(2.5)dHex(0)", "", "1(3,N,G:G)"},  // a dotted count is one, a zero count none
      {"PEPTGTK", "", "HexNAc(4)Hex(5)", "", "0"},                // no N: no glycan, no substitution
      {"LGNSEK", "", "Mod1: Asn->Asp (PeakApex: 0.98)", "", "1(2,N,Asn->Asp)"},
      {"LGNSEK", "", "Label:13C(6), Asn->Asp(0.98)", "", "0"},
      {"LGSEKQ", "", "Gln->Lys(1),Pro->Val(2)", "", "1(5,Q,Gln->Lys)"},  // no P for the second
      {"HSNGSQSQHSR", "3N(2350.8303)", "", "HexNAc(4)Hex(5)Fuc(1)NeuAc(2) % 2350.8303", "1(2,N,G:G4H5FS2)"},
      {"DKNCTSR", "3N(2350.8303),4C(57.0215)", "", "HexNAc(4)Hex(5)NeuAc(2) % 2204.7724",
       "2(3,C,CAM)(2,N,G:G4H5S2)"},
  };
  // In the last case the assigned mass 2350.8303 differs from the 2204.7724 of the glycan column,
  // and the glycan is still expected on 3N, with the composition taken from that column.
  for (const Case& c : cases)
    EXPECT_EQ(msfraggerModText(job, c.peptide, c.assigned, c.observed, c.total_glycan).text, c.expected)
        << c.observed;
}

// With a threshold of 5 the score 5 stays, 4.99 goes, and "abc", which is no number, goes too. The
// conversion still returns 1, because dropping rows by score is no failure.
TEST(TrasconMSFragger, ThresholdKeepsEqualScoresAndDropsLowerOnes) {
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", mgfFor({1, 2, 3}));
  dir.write("psm.tsv", std::string(kOldHeader) + oldRow(1, "5") + oldRow(2, "4.99") + oldRow(3, "abc"));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  job.score_threshold = 5;
  ASSERT_EQ(convert(job), 1);
  const std::string msp = testing::readFile(job.output_path);
  // The space after the number ends the match, so scan=1 cannot be found inside a longer scan
  // number.
  EXPECT_NE(msp.find("scan=1 "), std::string::npos);
  EXPECT_EQ(msp.find("scan=2 "), std::string::npos);
  EXPECT_EQ(msp.find("scan=3 "), std::string::npos);
}

TEST(TrasconMSFragger, MassShiftUsesTheChargeAndRowsWithoutAChargeAreNotWritten) {
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", mgfFor({1, 2, 3}));
  dir.write("psm.tsv", std::string(kOldHeader) + oldRow(1, "9", "2", "Mod1: shift") + oldRow(2, "9", "0", "Mod1") +
                           oldRow(3, "9", "x", "Mod1"));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(convert(job), 1);
  const std::string msp = testing::readFile(job.output_path);
  // Start 0 ties the match to the beginning of the file. The count in the name is 0, since the
  // shift moves the parent mass without becoming a modification group.
  EXPECT_EQ(msp.rfind("Name: PEPTIDEK/2_0\nComments: Parent=501.2500 ", 0), 0u);
  EXPECT_EQ(testing::countRecords(msp), 1);
  EXPECT_EQ(console.str(),
            "line 3 (run1.2.2.2): charge \"0\" is not a whole number from -99 to 99 other than 0; the row is not "
            "written.\n"
            "line 4 (run1.3.3.2): charge \"x\" is not a whole number from -99 to 99 other than 0; the row is not "
            "written.\n");
}

TEST(TrasconMSFragger, ModificationsOffTheirResidueKeepTheRowOutWithALine) {
  // Written without them the record would be wrong, and with them the annotator would refuse
  // the whole library.
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", mgfFor({4}));
  // In PEPTCMK residue 4 is T, so 4M does not fit, while 0 and 99 lie outside the 7 residues. 5C
  // and 6M are right, but they do not save the row.
  const std::string row = testing::tableRow(
      27, {{0, "run1.4.4.2"}, {2, "PEPTCMK"}, {5, "2"}, {12, "400.5"}, {15, "12.5"},
           {23, "0C(57.0215), 4M(15.9949), 99C(57.0215), 5C(57.0215), 6M(15.9949)"}});
  dir.write("psm.tsv", std::string(kOldHeader) + row + "\n");
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(convert(job), 1);
  // The output file is there but empty, and the conversion counts as successful even though no row
  // was left to write.
  EXPECT_EQ(testing::readFile(job.output_path), "");
  // The counter counts rows, not modifications: three lines on the console, one row here.
  EXPECT_EQ(job.counts.modification_off_residue, 1);
  EXPECT_EQ(console.str(),
            "line 2 (run1.4.4.2): modification 0C(57.0215) names no residue of PEPTCMK; the row is not written.\n"
            "line 2 (run1.4.4.2): modification 4M(15.9949) names no residue of PEPTCMK; the row is not written.\n"
            "line 2 (run1.4.4.2): modification 99C(57.0215) names no residue of PEPTCMK; the row is not written.\n");
}

TEST(TrasconMSFragger, PeptidesOfNoResiduesAndChargesThatAreNoneSkipTheRowWithALine) {
  // Written through, such a Name line would make the annotator refuse the whole library.
  struct Case {
    const char* peptide;
    const char* charge;
    const char* line;  // empty: the row is written
  };
  // The limits are tested from both sides: 99 and -99 are written, 100 and -100 are refused.
  // Residues must be capital letters, so a digit, a small k or a space inside the peptide is
  // enough to refuse the row.
  const Case cases[] = {
      {"PEPTIDEK", "99", ""},
      {"PEPTIDEK", "-99", ""},
      {"PEPT1DEK", "2", "peptide \"PEPT1DEK\" holds characters that are no residue"},
      {"PEPTIDEk", "2", "peptide \"PEPTIDEk\" holds characters that are no residue"},
      {"PEP TIDEK", "2", "peptide \"PEP TIDEK\" holds characters that are no residue"},
      {"PEPTIDEK", "100", "charge \"100\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "-100", "charge \"-100\" is not a whole number from -99 to 99 other than 0"},
      // Read by their leading digits these would pass as 0, 2, 1 or an overflow read as 0.
      {"PEPTIDEK", "0", "charge \"0\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "", "charge \"\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "nan", "charge \"nan\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "2.5", "charge \"2.5\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "1e3", "charge \"1e3\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "-", "charge \"-\" is not a whole number from -99 to 99 other than 0"},
      {"PEPTIDEK", "99999999999999999999",
       "charge \"99999999999999999999\" is not a whole number from -99 to 99 other than 0"},
  };
  // Each case has its own folder, console and job, so the message, the counter and the output
  // belong to that case alone.
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("run1_calibrated.mgf", mgfFor({4}));
    dir.write("psm.tsv", std::string(kOldHeader) +
                             testing::tableRow(27, {{0, "run1.4.4.2"}, {2, c.peptide}, {5, c.charge},
                                                    {12, "500.25"}, {15, "9"}}) +
                             "\n");
    std::ostringstream console;
    ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
    ASSERT_EQ(convert(job), 1) << c.peptide;
    const std::string msp = testing::readFile(job.output_path);
    if (*c.line == '\0') {
      // The charge goes into the name as it stands in the cell, sign included: PEPTIDEK/-99_0.
      EXPECT_EQ(msp.rfind("Name: " + std::string(c.peptide) + "/" + c.charge + "_0\n", 0), 0u) << msp;
      EXPECT_EQ(console.str(), "");
      continue;
    }
    EXPECT_EQ(msp, "") << c.peptide << "/" << c.charge;
    EXPECT_EQ(console.str(), "line 2 (run1.4.4.2): " + std::string(c.line) + "; the row is not written.\n");
    EXPECT_EQ(job.counts.unusable_name_fields, 1);
  }
}

// Of the five peak lines the first has no intensity, the second has nan for one and the third
// opens a quote that is never closed. The record itself is kept, and "Num peaks" must give the 2
// lines that remain, not the 5 that were read. Those two keep their own separators, a tab and a
// space.
TEST(TrasconMSFragger, PeakLinesTheAnnotatorCannotReadAreLeftOutWithALine) {
  ScratchDir dir;
  dir.write("run1_calibrated.mgf",
            "BEGIN IONS\nTITLE=run1.5.5.2\nPEPMASS=500.0\n102.5708\n100 nan\n110 5 \"x\n120\t7\n130 8 \"b2\"\n"
            "END IONS\n");
  dir.write("psm.tsv", std::string(kOldHeader) + oldRow(5, "9"));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(convert(job), 1);
  EXPECT_NE(testing::readFile(job.output_path).find("Num peaks: 2\n120\t7\n130 8 \"b2\"\n"),
            std::string::npos);
  EXPECT_EQ(console.str(),
            "line 2 (run1.5.5.2): 3 peak lines left out (not an m/z and an intensity, or a stray "
            "quote).\n");
}

TEST(TrasconMSFragger, ColumnsAreFoundByNameInNewerTables) {
  // The newer layout moves every column after "Peptide"; the record must not change.
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", mgfFor({7}));
  // Both rows hold the same values at different indexes. The precursor, for example, sits in
  // column 12 here and in column 10 below, and the score moves from 15 to 12.
  const std::string old_row = testing::tableRow(
      27, {{0, "run1.7.7.2"}, {2, "PEPTCK"}, {5, "3"}, {6, "99.5"}, {12, "400.5"}, {13, "0.3"}, {15, "12.5"},
           {17, "0.97"}, {19, "1"}, {23, "5C(57.0215)"}, {24, "Mod1: x"}, {26, "sp|P1|A"}});
  dir.write("psm.tsv", std::string(kOldHeader) + old_row + "\n");
  std::ostringstream console;
  ConverterJob old_job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(convert(old_job), 1);
  const std::string expected = testing::readFile(old_job.output_path);
  // Makes sure the first conversion wrote a real record, since two empty files would compare as
  // equal as well.
  ASSERT_NE(expected.find("Name: PEPTCK/3_1(4,C,CAM)"), std::string::npos);

  // Some columns of the old table are gone, and "PeptideProphet Probability" is now called
  // "Probability". The equal output below requires that both names lead to the same value.
  const std::string new_header =
      "Spectrum\tSpectrum File\tPeptide\tModified Peptide\tExtended Peptide\tPrev AA\tNext AA\tPeptide Length\t"
      "Charge\tRetention\tCalculated M/Z\tDelta Mass\tHyperscore\tProbability\tNumber of Missed Cleavages\t"
      "Assigned Modifications\tObserved Modifications\tProtein\n";
  const std::string new_row = testing::tableRow(
      18, {{0, "run1.7.7.2"}, {2, "PEPTCK"}, {8, "3"}, {9, "99.5"}, {10, "400.5"}, {11, "0.3"}, {12, "12.5"},
           {13, "0.97"}, {14, "1"}, {15, "5C(57.0215)"}, {16, "Mod1: x"}, {17, "sp|P1|A"}});
  dir.write("new.tsv", new_header + new_row + "\n");
  ConverterJob new_job = testing::makeJob(dir.file("new.tsv"), "msfragger", console);
  ASSERT_EQ(convert(new_job), 1);
  EXPECT_EQ(testing::readFile(new_job.output_path), expected);
}

TEST(TrasconMSFragger, RowsWhoseFieldsAreNotTheHeadersColumnsAreNotWritten) {
  // A short row would take empty cells for the precursor, a long one (a tab inside a cell) the
  // cells of the next columns.
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", mgfFor({4, 5, 6}));
  std::string long_row = oldRow(6, "9");
  // The tab splits PEPTIDEK into PEPT and IDEK, which makes 28 fields and pushes every later cell
  // one column to the right.
  long_row.insert(long_row.find("PEPTIDEK") + 4, "\t");
  // The good row stands between the two bad ones, so the test also shows that reading goes on
  // after a refused row.
  dir.write("psm.tsv", std::string(kOldHeader) + "run1.4.4.2\tf\tPEPK\tm\t4\t2\n" + oldRow(5, "9") + long_row);
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  ASSERT_EQ(convert(job), 1);
  EXPECT_EQ(testing::countRecords(testing::readFile(job.output_path)), 1);
  EXPECT_EQ(job.counts.field_count, 2);
  EXPECT_EQ(console.str(),
            "line 2 (run1.4.4.2): 6 fields for the header's 27 columns; the row is not written.\n"
            "line 4 (run1.6.6.2): 28 fields for the header's 27 columns (a tab inside a cell?); the row is not "
            "written.\n");
}

// Cells are looked up by column, so a header that does not fit must stop the run before a row is
// used. Column 3 in the message counts from 1, which is index 2, where Peptide is expected.
// Neither the library nor a partial file under the .incomplete name may remain.
TEST(TrasconMSFragger, WrongHeaderLeavesNoOutput) {
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", mgfFor({1}));
  dir.write("psm.tsv", "Spectrum\tPeptide\tCharge\n" + oldRow(1, "9"));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  EXPECT_EQ(convert(job), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp.incomplete")));
  EXPECT_EQ(console.str(), dir.file("psm.tsv") +
                               ": column 3 of its header is \"Charge\", not Peptide as in an MSFragger table; the "
                               "conversion stopped.\n");
}

TEST(TrasconMSFragger, OutputThatCannotBeCreatedOrWrittenFailsTheConversion) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  // A directory with the name of the output makes creating the file fail, whatever rights the user
  // running the test has.
  std::filesystem::create_directory(dir.file("psm.msp"));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.file("psm.tsv"), "msfragger", console);
  EXPECT_EQ(convert(job), 0);
  EXPECT_EQ(console.str(), dir.file("psm.msp") + " can not be created (" + dir.file("psm.msp") + ": Is a directory).\n");

  // The skip ends the test at this point, so the check above has already run on systems without
  // this device.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to make writes fail";
  std::filesystem::remove(dir.file("psm.msp"));
  // Opening /dev/full works, but writing to it fails with "No space left on device". This reaches
  // the failure after the file was opened, unlike the directory above, which has to be removed to
  // free the name.
  std::filesystem::create_symlink("/dev/full", dir.file("psm.msp"));
  std::ostringstream full_console;
  ConverterJob full_job = testing::makeJob(dir.file("psm.tsv"), "msfragger", full_console);
  EXPECT_EQ(convert(full_job), 0);
  EXPECT_EQ(full_console.str(), dir.file("psm.msp") +
                                    " could not be written completely (No space left on device); the conversion "
                                    "stopped.\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("psm.msp")));  // written directly, nothing moved there
}

// The folder stays in the path, and a name without an extension simply gets .msp added.
TEST(TrasconMSFragger, OutputPathReplacesOnlyAFinalTsv) {
  EXPECT_EQ(msfraggerOutputPath("d/psm.tsv"), "d/psm.msp");
  EXPECT_EQ(msfraggerOutputPath("psm.tsv.tsv"), "psm.tsv.tsv.msp");
  EXPECT_EQ(msfraggerOutputPath("psm"), "psm.msp");
}

}  // namespace
}  // namespace trascon
