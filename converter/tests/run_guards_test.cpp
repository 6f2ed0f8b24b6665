// The Trascon program where a run can go wrong: a file that is no table, a header without the
// engine's columns, rows whose cells cannot be taken, places that cannot be written, planted links
// at its temporary files and a stop by a signal. Each says why and leaves nothing half made.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "real_data.h"
#include "test_support.h"
#include "text_fields.h"

namespace trascon {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::runTrascon;
using testing::runProgram;
using testing::ScratchDir;

// What a failed run may leave: nothing but what was there before.
void expectNothingWritten(const ScratchDir& dir, const std::string& msp) {
  for (const std::string& name : {msp, msp + ".incomplete", msp + ".rows-not-written.tsv",
                                  msp + ".rows-not-written.tsv.incomplete"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
}

// The text as a spreadsheet saves "Unicode text": its byte-order mark, then two bytes a character.
std::string utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

TEST(TrasconRunGuards, AFileThatIsNoTableOrAHeaderWithoutTheEnginesColumnsIsNamedAndNothingIsWritten) {
  const std::string psm = testing::readFile(testing::fixturePath("msfragger/psm.tsv"));
  const std::string pglyco = testing::readFile(testing::fixturePath("pglyco/pGlycoDB-GP-FDR-Pro-Quant-Site.txt"));
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::string> arguments;  // after the table
    std::string said;
  } cases[] = {
      {"an empty table", "", {"MSFragger"}, "t.tsv is empty: a result table begins with its header line.\n"},
      {"a binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n", 11), {"MSFragger"},
       "t.tsv is a binary file, not a tab-separated result table.\n"},
      {"a binary file after a line of text", "Spectrum\tPeptide\tCharge\n" + std::string(64, '\0'), {"MSFragger"},
       "t.tsv is a binary file, not a tab-separated result table.\n"},
      {"a gzip file", std::string("\x1f\x8b\x08\0\0\0", 6), {"pGlyco"}, "t.tsv is gzip-compressed; give it uncompressed.\n"},
      {"a table saved as UTF-16 text", utf16(psm), {"MSFragger"},
       "t.tsv is UTF-16 text; save the table as UTF-8 text and give that.\n"},
      {"an mzML file", testing::readFile(testing::fixturePath("mzml-zlib/run2_calibrated.mzML")), {"MSFragger"},
       "t.tsv is an mzML file (spectra), not a result table: give the search engine's table, with the spectrum "
       "files beside it or in the folder that --spectra names.\n"},
      {"an MGF file", testing::readFile(testing::fixturePath("msfragger/run1.mgf")), {"pGlyco"},
       "t.tsv is an MGF file (spectra), not a result table"},
      {"a psm.tsv given as pGlyco, with annotation and an mzSpecLib file",
       psm, {"pGlyco", "annotation", "--mzspeclib", "lib.mzSpecLib.txt"},
       "t.tsv: its header has no column GlySpec and Glycan(...) (looked for GlySpec, Peptide, Charge and "
       "Glycan(...) of a pGlyco table); it looks like an MSFragger table: give the keyword MSFragger.\n"},
      {"a pGlyco table given as MSFragger", pglyco, {"MSFragger"},
       "t.tsv: its header has no column Spectrum (looked for Spectrum, Peptide and Charge of an MSFragger table); "
       "it looks like a pGlyco table: give the keyword pGlyco.\n"},
      {"a table without Peptide", "Spectrum\tCharge\nrun1.1.1.2\t2\n", {"MSFragger"},
       "t.tsv: its header has no column Peptide (looked for Spectrum, Peptide and Charge of an MSFragger table); "
       "the table can not be converted.\n"},
      {"a table of other columns", "Name\tValue\nx\t1\n", {"MSFragger"},
       "t.tsv: its header has no column Spectrum, Peptide and Charge (looked for Spectrum, Peptide and Charge of "
       "an MSFragger table); it looks like no table of MSFragger or pGlyco.\n"},
      {"a header without rows", psm.substr(0, psm.find('\n') + 1), {"MSFragger"},
       "No record was written to t.msp, so the conversion failed: the table has no rows after its header.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("t.tsv", c.table);
    std::vector<std::string> arguments = {"t.tsv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = runTrascon(dir, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("~~~~Finished"), std::string::npos);
    expectNothingWritten(dir, "t.msp");
    EXPECT_FALSE(fs::exists(dir.file("lib.mzSpecLib.txt")));  // Velmora was not started
  }
}

// A table saved by a spreadsheet as UTF-8 begins with a byte-order mark before its first column's
// name: it converts as the table without it.
TEST(TrasconRunGuards, ATableThatBeginsWithAByteOrderMarkConvertsAsWithout) {
  struct Case {
    const char* fixture;
    const char* table;
    const char* engine;
    const char* library;
  } cases[] = {{"msfragger", "psm.tsv", "MSFragger", "psm"},
               {"pglyco", "pGlycoDB-GP-FDR-Pro-Quant-Site.txt", "pGlyco", "pGlycoDB-GP-FDR-Pro-Quant-Site"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ScratchDir dir;
    dir.copyFixtures(c.fixture);
    dir.write(c.table, "\xEF\xBB\xBF" + testing::readFile(dir.file(c.table)));
    const ProgramRun run = runTrascon(dir, {c.table, c.engine});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(testing::readFile(dir.file(std::string(c.library) + ".msp")),
              testing::readFile(dir.file(std::string(c.library) + ".expected.msp")));
  }
}

// Rows whose cells would be taken from the wrong columns, charges that are none, and pGlyco glycan
// counts and modifications that cannot be written as the table names them are not written, each
// with its line, and listed with their line, spectrum and reason.
TEST(TrasconRunGuards, RowsWithCellsThatCannotBeTakenAreNotWrittenAndListed) {
  struct Row {
    std::string cells;   // the MSFragger row's peptide and charge, or the pGlyco row's glycan and mod
    std::string reason;  // empty: written
  };
  ScratchDir dir;
  // MSFragger: 27 columns as the fixture's header; column 2 the peptide, 5 the charge.
  const std::string psm = testing::readFile(testing::fixturePath("msfragger/psm.tsv"));
  std::string table = psm.substr(0, psm.find('\n') + 1), mgf;
  const std::string charge_reason = "a peptide of no residues or a charge that is none";
  const std::string fields_reason = "not as many fields as the header has columns";
  const std::vector<std::pair<std::string, std::string>> msfragger = {
      {"2", ""}, {"-3", ""}, {"nan", charge_reason}, {"2.5", charge_reason}, {"1e3", charge_reason},
      {"", charge_reason}, {"0", charge_reason}, {"99999999999999999999", charge_reason}, {"+", charge_reason},
      {"tab", fields_reason}, {"short", fields_reason}};
  std::string expected_list = "line\tspectrum\treason\n";
  for (std::size_t i = 0; i < msfragger.size(); ++i) {
    const std::string scan = std::to_string(101 + i), title = "run1." + scan + "." + scan + ".2";
    mgf += "BEGIN IONS\nTITLE=" + title + "\nPEPMASS=400.5\n100.5 10\nEND IONS\n";
    const auto& [charge, reason] = msfragger[i];
    std::string row = testing::tableRow(27, {{0, title}, {2, "PEPTIDEK"}, {5, charge}, {12, "400.5"}, {15, "9"}});
    if (charge == "tab") row = testing::tableRow(27, {{0, title}, {2, "PEP\tTIDEK"}, {5, "2"}, {15, "9"}});
    if (charge == "short") row = title + "\tf\tPEPTIDEK\tm\t8\t2";
    table += row + "\n";
    if (!reason.empty()) expected_list += std::to_string(i + 2) + "\t" + title + "\t" + reason + "\n";
  }
  dir.write("psm.tsv", table);
  dir.write("run1_calibrated.mgf", mgf);
  const ProgramRun run = runTrascon(dir, {"psm.tsv", "MSFragger"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(testing::countRecords(testing::readFile(dir.file("psm.msp"))), 2);
  EXPECT_EQ(testing::readFile(dir.file("psm.msp.rows-not-written.tsv")), expected_list);
  EXPECT_NE(run.out.find("line 4 (run1.103.103.2): charge \"nan\" is not a whole number from -99 to 99 other than "
                         "0; the row is not written.\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("line 11 (run1.110.110.2): 28 fields for the header's 27 columns (a tab inside a "
                         "cell?); the row is not written.\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("Rows not written: 9, listed in psm.msp.rows-not-written.tsv\n"), std::string::npos);

  // pGlyco: the fixture's header (units N, H, A, F) and rows of one spectrum each.
  const std::string pglyco = testing::readFile(testing::fixturePath("pglyco/pGlycoDB-GP-FDR-Pro-Quant-Site.txt"));
  const std::string header = pglyco.substr(0, pglyco.find('\n') + 1);
  const int columns = static_cast<int>(splitText(header.substr(0, header.size() - 1), '\t').size());
  const std::string mod_reason = "a modification off its residue";
  const std::string count_reason = "glycan counts that are negative or more than the header's units";
  const std::vector<Row> rows = {
      {"4 5 0 1|3,Carbamidomethyl[C];", ""},
      {"4 5 0 1 0|", ""},
      {"4 -5 0 1|", count_reason},
      {"4 5 0 1 2|", count_reason},
      {"4 5 0 1|2,Carbamidomethyl[C];", mod_reason},
      {"4 5 0 1|Oxidation[M];", mod_reason},
      {"4 5 0 1|9,Oxidation[M];", mod_reason},
  };
  std::string pglyco_table = header, pglyco_mgf;
  std::string pglyco_list = "line\tspectrum\treason\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string scan = std::to_string(11 + i), title = "run2." + scan + "." + scan + ".3.0.dta";
    pglyco_mgf += "BEGIN IONS\nTITLE=" + title + "\nPEPMASS=900.5\n204.0867 10.0\nEND IONS\n";
    const std::string glycan = rows[i].cells.substr(0, rows[i].cells.find('|'));
    const std::string mods = rows[i].cells.substr(rows[i].cells.find('|') + 1);
    pglyco_table += testing::tableRow(columns, {{0, title}, {3, scan}, {6, "900.5"}, {7, "3"}, {8, "1"},
                                                {9, "ALCJGTK"}, {10, mods}, {12, glycan}, {18, "4"}, {19, "20"}}) +
                    "\n";
    if (!rows[i].reason.empty()) pglyco_list += std::to_string(i + 2) + "\t" + title + "\t" + rows[i].reason + "\n";
  }
  dir.write("result.txt", pglyco_table);
  dir.write("run2_HCDFT.mgf", pglyco_mgf);
  const ProgramRun glyco = runTrascon(dir, {"result.txt", "pGlyco"});
  EXPECT_EQ(glyco.status, 1) << glyco.out;
  EXPECT_EQ(testing::readFile(dir.file("result.msp.rows-not-written.tsv")), pglyco_list);
  EXPECT_NE(glyco.out.find("line 6 (run2.15.15.3.0.dta): modification 2,Carbamidomethyl[C] names C, but residue 2 "
                           "of ALCNGTK is L; the row is not written.\n"),
            std::string::npos)
      << glyco.out;
  EXPECT_NE(glyco.out.find("line 7 (run2.16.16.3.0.dta): modification Oxidation[M] has no position; the row is "
                           "not written.\n"),
            std::string::npos);
}

TEST(TrasconRunGuards, RepeatedTitlesAreSaidAndASpectrumWithoutItsEndIsNeverWritten) {
  ScratchDir dir;
  auto block = [](int scan, const std::string& peaks, bool end) {
    const std::string s = std::to_string(scan);
    return "BEGIN IONS\nTITLE=run1." + s + "." + s + ".2\nPEPMASS=400.5\n" + peaks + (end ? "END IONS\n" : "");
  };
  // Scan 1 twice (the later wins), scan 2 cut short by the next BEGIN IONS, scan 3 by a TITLE line
  // without one, scan 4 by the end of the file.
  dir.write("run1_calibrated.mgf", block(1, "100 1\n", true) + block(1, "200 2\n", true) + block(2, "300 3\n", false) +
                                       block(5, "500 5\n", true) + "TITLE=run1.3.3.2\n300 3\n" +
                                       block(6, "600 6\n", true) + block(4, "400 4\n", false));
  const std::string psm = testing::readFile(testing::fixturePath("msfragger/psm.tsv"));
  std::string table = psm.substr(0, psm.find('\n') + 1);
  for (int scan : {1, 2, 3, 4, 5})
    table += testing::tableRow(27, {{0, "run1." + std::to_string(scan) + "." + std::to_string(scan) + ".2"},
                                    {2, "PEPK"}, {5, "2"}, {15, "9"}}) +
             "\n";
  dir.write("psm.tsv", table);
  const ProgramRun run = runTrascon(dir, {"psm.tsv", "MSFragger"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("run1_calibrated.mgf: 1 scan has more than one spectrum (scan 1 at lines 2 and 7 first); "
                         "the last of each is used.\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  3: spectrum without its END IONS line\n"), std::string::npos);
  const std::string msp = testing::readFile(dir.file("psm.msp"));
  EXPECT_EQ(testing::countRecords(msp), 2);
  EXPECT_NE(msp.find("Num peaks: 1\n200 2\n"), std::string::npos) << msp;
}

TEST(TrasconRunGuards, OutputAndSpectraFoldersElsewhere) {
  ScratchDir tables, spectra, out;
  fs::copy_file(testing::fixturePath("msfragger/psm.tsv"), tables.path() / "psm.tsv");
  for (const char* mgf : {"run1.mgf", "run1_calibrated.mgf"})
    fs::copy_file(testing::fixturePath(std::string("msfragger/") + mgf), spectra.path() / mgf);
  const ProgramRun run =
      runTrascon(tables, {"psm.tsv", "MSFragger", "-o", out.file(""), "--spectra", spectra.path().string()});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(testing::readFile(out.file("psm.msp")), testing::readFile(testing::fixturePath("msfragger/psm.expected.msp")));
  EXPECT_TRUE(fs::exists(out.file("psm.msp.rows-not-written.tsv")));
  EXPECT_NE(run.out.find("Spectra of run1: " + spectra.file("run1.mgf") + " (2 spectra), "), std::string::npos)
      << run.out;
  EXPECT_EQ(std::distance(fs::directory_iterator(tables.path()), fs::directory_iterator()), 1);  // the table alone

  // A place that cannot be written is refused before any row, with the system's reason.
  const std::string long_name = std::string(247, 'x') + ".tsv";  // its temporary outgrows the name limit
  fs::copy_file(testing::fixturePath("msfragger/psm.tsv"), tables.path() / long_name);
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"psm.tsv", "MSFragger", "-o", "no-such-folder"}, "-o no-such-folder: No such file or directory.\n"},
      {{"psm.tsv", "MSFragger", "-o", "psm.tsv"}, "-o psm.tsv: Not a directory.\n"},
      {{"psm.tsv", "MSFragger", "--spectra", "nowhere"}, "--spectra nowhere: No such file or directory.\n"},
      {{long_name, "MSFragger", "--spectra", spectra.path().string()},
       std::string(247, 'x') + ".msp can not be created (" + std::string(247, 'x') +
           ".msp.incomplete: File name too long).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const ProgramRun refused = runTrascon(tables, c.arguments);
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.out.find(c.said), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("Spectra of"), std::string::npos);  // before any row was read
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(tables.path()), fs::directory_iterator()), 2);
}

TEST(TrasconRunGuards, RealTablesConvertAsBeforeWithTheSpectraAndTheOutputElsewhere) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  for (const testing::RealTable& table : testing::realTables()) {
    SCOPED_TRACE(table.table);
    ScratchDir beside, tables, out;
    const std::string linked = testing::linkRealTable(beside, table);
    const ProgramRun there = runTrascon(beside, {linked, table.keyword});
    ASSERT_EQ(there.status, 1) << there.out;
    fs::create_symlink(testing::sharedDataPath(std::string("real/") + table.folder + "/" + table.table),
                       tables.path() / table.table);
    if (*table.user_mods != '\0') tables.write("trascon_mods.txt", table.user_mods);
    const ProgramRun run =
        runTrascon(tables, {table.table, table.keyword, "-o", out.path().string(), "--spectra",
                              testing::sharedDataPath(std::string("companions/") + table.folder)});
    ASSERT_EQ(run.status, 1) << run.out;
    const std::string msp = fs::path(table.table).replace_extension(".msp").string();
    const std::string library = testing::readFile(out.file(msp));
    EXPECT_EQ(testing::countRecords(library), table.records);
    EXPECT_TRUE(library == testing::readFile(beside.file(msp))) << "the libraries differ";
  }
}

TEST(TrasconRunGuards, PlantedLinksAndSecondNamesAtTheTemporariesAreRefused) {
  struct Case {
    const char* what;
    const char* temporary;
    const char* kind;  // "link", "hard link" or "fifo"
    const char* is;
  } cases[] = {
      {"a link at the library's temporary", "psm.msp.incomplete", "link", "a symbolic link"},
      {"a link at the list's temporary", "psm.msp.rows-not-written.tsv.incomplete", "link", "a symbolic link"},
      {"a second name of another file", "psm.msp.incomplete", "hard link", "a file of several names"},
      {"a FIFO", "psm.msp.incomplete", "fifo", "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    const std::string victim = dir.write("victim.txt", "another user's file\n");
    const std::string kind = c.kind;
    if (kind == "link") fs::create_symlink(victim, dir.file(c.temporary));
    if (kind == "hard link") fs::create_hard_link(victim, dir.file(c.temporary));
    if (kind == "fifo") { ASSERT_EQ(mkfifo(dir.file(c.temporary).c_str(), 0600), 0); }
    const ProgramRun run = runTrascon(dir, {"psm.tsv", "MSFragger"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(std::string(c.temporary) + " is there and is " + c.is +
                           ", which this run does not write through; remove it. This run writes nothing.\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(testing::readFile(victim), "another user's file\n");
    EXPECT_FALSE(fs::exists(dir.file("psm.msp")));
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(c.temporary))));  // left as it was
  }
}

// Everything under a folder: each entry with what it holds (a file's bytes, a link's target).
std::map<std::string, std::string> folderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink())
      contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      contents[name] = testing::readFile(entry.path().string());
    else
      contents[name] = "(folder)";
  }
  return contents;
}

// Every file the run reads or writes, and every file of the Velmora run it starts, is compared
// with the others before anything is opened: a file written over one read or another written is a
// usage error naming both, and nothing is touched.
TEST(TrasconRunGuards, AFileOfTheRunOrOfItsVelmoraRunThatIsAnotherOfItsFilesIsAUsageError) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after the table and the engine
    std::string said;                    // between "Trascon: " and "; give another path.\n"
    int status = 0;
  } cases[] = {
      {"--stats is the table", {"annotation", "--stats", "psm.tsv"},
       "the result table psm.tsv and the per-record table psm.tsv are one file"},
      {"--report is the converted library", {"annotation", "--report", "psm.msp"},
       "the converted library psm.msp and the report psm.msp are one file"},
      {"--report is the library's temporary file", {"annotation", "--report", "psm.msp.incomplete"},
       "the temporary file of the converted library psm.msp.incomplete and the report psm.msp.incomplete are one file"},
      {"--mzspeclib is an MGF file", {"annotation", "--mzspeclib", "run1.mgf"},
       "the spectrum file run1.mgf and the mzSpecLib file run1.mgf are one file"},
      {"--mzspeclib is an MGF file of the --spectra folder, spelt otherwise",
       {"--spectra", "spectra", "annotation", "--mzspeclib", "./spectra/../spectra/run1_calibrated.mgf"},
       "the spectrum file spectra/run1_calibrated.mgf and the mzSpecLib file ./spectra/../spectra/run1_calibrated.mgf "
       "are one file"},
      {"--assay-library is the rows-not-written file", {"annotation", "--assay-library", "psm.msp.rows-not-written.tsv"},
       "the list of rows not written psm.msp.rows-not-written.tsv and the assay library "
       "psm.msp.rows-not-written.tsv are one file"},
      {"--stats is the table through a symbolic link", {"annotation", "--stats", "table-link.tsv"},
       "the result table psm.tsv and the per-record table table-link.tsv are one file", 2},
      {"--mzspeclib is the annotated library", {"annotation", "--mzspeclib", "psm_annotated.msp"},
       "the annotated library psm_annotated.msp and the mzSpecLib file psm_annotated.msp are one file"},
      {"--report is the annotated library's log, in the output folder",
       {"-o", "out", "annotation", "--report", "out/psm_annotated.msp.log"},
       "the log out/psm_annotated.msp.log and the report out/psm_annotated.msp.log are one file"},
      {"--stats is the file of filtered records", {"annotation", "--min-assigned", "0.5", "--stats",
                                                   "psm_annotated.msp.filtered.msp"},
       "the per-record table psm_annotated.msp.filtered.msp and the file of filtered records "
       "psm_annotated.msp.filtered.msp are one file"},
      {"the output folder is the table's folder through a link, --report the library there",
       {"-o", "here", "annotation", "--report", "psm.msp"},
       "the converted library here/psm.msp and the report psm.msp are one file"},
      {"--mzspeclib and --report are one file", {"annotation", "--report", "lib.txt", "--mzspeclib", "./lib.txt"},
       "the mzSpecLib file ./lib.txt and the report lib.txt are one file"},
      {"--stats is the lab's modification table", {"annotation", "--stats", "trascon_mods.txt"},
       "the modification table trascon_mods.txt and the per-record table trascon_mods.txt are one file"},
      {"--report is a data file of Velmora", {"annotation", "--report", "mod_added.txt"},
       "the data file mod_added.txt and the report mod_added.txt are one file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    fs::create_directory(dir.path() / "out");
    fs::create_directory(dir.path() / "spectra");
    for (const char* mgf : {"run1.mgf", "run1_calibrated.mgf"})
      fs::copy_file(dir.path() / mgf, dir.path() / "spectra" / mgf);
    fs::create_symlink("psm.tsv", dir.path() / "table-link.tsv");
    fs::create_symlink(".", dir.path() / "here");
    dir.write("trascon_mods.txt", "# the lab's rows\n");
    dir.write("mod_added.txt", "# the lab's formulas\n");
    const std::map<std::string, std::string> before = folderContents(dir.path());
    std::vector<std::string> arguments = {"psm.tsv", "MSFragger"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    if (c.status == 2) arguments.push_back("--exit-codes=posix");
    const ProgramRun run = runTrascon(dir, arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "Trascon: " + c.said + "; give another path.\n");
    EXPECT_EQ(run.out, "");  // before the run began
    EXPECT_TRUE(folderContents(dir.path()) == before) << "a file was touched";
  }
}

// Starts Trascon in the folder with its standard output and error to `console` (by default
// out.txt), its standard input from /dev/null and the default actions of SIGINT and SIGTERM; a
// run still going after a minute is ended by SIGALRM, so that a run that would wait for ever
// fails the test instead.
pid_t startTrascon(const ScratchDir& dir, const char* table, int console = -1) {
  const pid_t child = fork();
  if (child != 0) return child;
  const int null = open("/dev/null", O_RDONLY);
  const int out = console >= 0 ? console : open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (null < 0 || out < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
      chdir(dir.path().c_str()) != 0)
    _exit(127);
  // The test's own handlers are not the program's.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  alarm(60);
  execl(TRASCON_EXE, TRASCON_EXE, table, "MSFragger", "-t", "1", static_cast<char*>(nullptr));
  _exit(127);
}

// The table and the spectrum files are read more than once: one that is a FIFO is refused before
// it is read, never waited for, and the run leaves nothing.
TEST(TrasconRunGuards, ATableOrASpectrumFileThatIsAFifoIsRefusedAndNothingIsLeft) {
  struct Case {
    const char* fifo;
    const char* said;
  } cases[] = {
      {"psm.tsv", "psm.tsv is no regular file (a pipe, a FIFO or a device): the table is read more than once; "
                  "give it as a file.\n"},
      {"run1_calibrated.mgf", "run1_calibrated.mgf is no regular file (a pipe, a FIFO or a device): its spectra "
                              "are read more than once; give it as a file.\n"},
      // An mzML file serves its raw file before the MGF files do.
      {"run1_calibrated.mzML", "run1_calibrated.mzML is no regular file (a pipe, a FIFO or a device): its "
                               "spectra are read more than once; give it as a file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    fs::remove(dir.file(c.fifo));
    ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
    const pid_t child = startTrascon(dir, "psm.tsv");
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string out = testing::readFile(dir.file("out.txt"));
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(out.find("~~~~Finished"), std::string::npos);
    expectNothingWritten(dir, "psm.msp");
  }
}

// A stop by SIGINT or SIGTERM while the run converts removes its temporaries, and the run ends by
// that signal. Its console holds it there: a pipe the test does not read, which the lines of the
// rows not written fill long before the last row.
TEST(TrasconRunGuards, ASignalThatStopsTheRunRemovesItsTemporaries) {
  const std::string psm = testing::readFile(testing::fixturePath("msfragger/psm.tsv"));
  // Rows of two fields, each said on the console: more text than a pipe can hold (1 MiB at most).
  std::string table = psm.substr(0, psm.find('\n') + 1);
  for (int scan = 1; scan <= 20000; ++scan)
    table += "run1." + std::to_string(scan) + "." + std::to_string(scan) + ".2\tshort\n";
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    ScratchDir dir;
    dir.write("psm.tsv", table);
    int console[2];
    ASSERT_EQ(pipe2(console, O_CLOEXEC), 0);
    fcntl(console[0], F_SETPIPE_SZ, 4096);  // the smallest, where the system allows it
    const pid_t child = startTrascon(dir, "psm.tsv", console[1]);
    close(console[1]);
    ASSERT_GE(child, 0);
    bool made = false;
    for (int wait = 0; wait < 1000 && !made; ++wait) {
      made = fs::exists(dir.file("psm.msp.incomplete")) && fs::exists(dir.file("psm.msp.rows-not-written.tsv.incomplete"));
      if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(console[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_FALSE(fs::exists(dir.file("psm.msp.incomplete")));
    EXPECT_FALSE(fs::exists(dir.file("psm.msp.rows-not-written.tsv.incomplete")));
    EXPECT_FALSE(fs::exists(dir.file("psm.msp")));
    EXPECT_FALSE(fs::exists(dir.file("psm.msp.rows-not-written.tsv")));
  }
}

}  // namespace
}  // namespace trascon
