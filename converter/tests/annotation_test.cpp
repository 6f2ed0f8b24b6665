// Converts with the Trascon program and "annotation", so that Velmora, started by Trascon,
// checks and annotates the converted library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "mass_modifications.h"
#include "real_data.h"

namespace trascon {
namespace {

using testing::runProgram;
using testing::ScratchDir;

// The annotator's data files in the working directory, with the substitutions Trascon writes
// and the formulas of the table's own modifications.
void prepareAnnotatorData(const ScratchDir& dir, const std::string& formulas = "") {
  std::filesystem::copy_file(std::string(VELMORA_DATA_DIR) + "/element_mw.txt", dir.path() / "element_mw.txt");
  dir.write("mod_added.txt", "Asn->Asp\tH-1N-1O\nGln->Lys\tCH4O-1\nGlu->Met\tH2O-2S\nPro->Val\tH2\n" + formulas);
}

// Runs Trascon with the command and expects Velmora's annotation of every converted record;
// returns the run.
testing::ProgramRun expectAnnotated(const ScratchDir& dir, const std::vector<std::string>& command,
                                    const std::string& msp, const std::string& annotated) {
  const testing::ProgramRun run = runProgram(command, dir.path().string());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const long long records = testing::countRecords(testing::readFile(msp));
  EXPECT_GT(records, 0);
  EXPECT_TRUE(std::filesystem::exists(annotated)) << "Velmora wrote no " << annotated;
  EXPECT_EQ(testing::countRecords(testing::readFile(annotated)), records);
  return run;
}

// Everything Velmora and Trascon said: both streams and Velmora's full log beside the
// annotated file, which keeps the messages that the console cuts short.
std::string messages(const testing::ProgramRun& run, const std::string& annotated) {
  return run.out + run.err + testing::readFile(annotated + ".log");
}

// Velmora's precursor warnings, each with the line of the converted file it names.
std::vector<std::pair<long long, std::string>> precursorWarnings(const std::string& console) {
  std::vector<std::pair<long long, std::string>> warnings;
  const std::regex warning(R"(! line ([0-9]+): theoretical m/z=.* is too big for .*)");
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, warning)) warnings.emplace_back(std::stoll(m[1]), line);
  }
  return warnings;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

double field(const std::string& comment, const std::string& key) {
  const std::size_t at = comment.find(" " + key + "=");
  return at == std::string::npos ? NAN : std::atof(comment.c_str() + at + key.size() + 2);
}

TEST(TrasconAnnotation, ConvertedFixturesPassTheFormatCheckAndAreAnnotated) {
  struct Case {
    const char* folder;
    const char* table;
    const char* keyword;
    const char* output;
  } cases[] = {{"msfragger", "psm.tsv", "MSFragger", "psm"},
               {"msfragger-mods", "psm.tsv", "MSFragger", "psm"},
               {"pglyco", "pGlycoDB-GP-FDR-Pro-Quant-Site.txt", "pGlyco", "pGlycoDB-GP-FDR-Pro-Quant-Site"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ScratchDir dir;
    dir.copyFixtures(c.folder);
    prepareAnnotatorData(dir);
    expectAnnotated(dir, {TRASCON_EXE, dir.file(c.table), c.keyword, "annotation"},
                    dir.file(std::string(c.output) + ".msp"), dir.file(std::string(c.output) + "_annotated.msp"));
  }
}

TEST(TrasconAnnotation, AnMzmlConversionWithItsOutputElsewhereIsAnnotatedThere) {
  // The zlib fixture's peaks are written with float texts; Velmora checks and annotates them, and the
  // annotated copy goes to the folder of -o beside the library.
  ScratchDir dir, out;
  std::filesystem::copy_file(testing::fixturePath("msfragger-mods/psm.tsv"), dir.path() / "psm.tsv");
  dir.copyFixtures("mzml-zlib");
  prepareAnnotatorData(dir);
  expectAnnotated(dir, {TRASCON_EXE, "psm.tsv", "MSFragger", "annotation", "-o", out.path().string()},
                  out.file("psm.msp"), out.file("psm_annotated.msp"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
}

TEST(TrasconAnnotation, TheAssayLibraryOptionsReachVelmora) {
  ScratchDir dir;
  dir.copyFixtures("msfragger-mods");
  prepareAnnotatorData(dir);
  const testing::ProgramRun run =
      expectAnnotated(dir, {TRASCON_EXE, "psm.tsv", "MSFragger", "annotation", "--assay-library", "assay.tsv",
                            "--assay-fragments", "4", "--assay-min-fragments", "2"},
                      dir.file("psm.msp"), dir.file("psm_annotated.msp"));
  EXPECT_NE(run.out.find("Assay library: assay.tsv ("), std::string::npos) << run.out;
  const std::vector<std::string> table = lines(testing::readFile(dir.file("assay.tsv")));
  ASSERT_GT(table.size(), 1u);
  EXPECT_EQ(table[0].rfind("PrecursorMz\t", 0), 0u) << table[0];
}

TEST(TrasconAnnotation, NamedModificationsGiveTheTablesPrecursorMass) {
  // The fixture's calculated m/z were computed from Unimod masses: a name that Velmora reads
  // with another formula would show as a precursor warning.
  ScratchDir dir;
  dir.copyFixtures("msfragger-mods");
  prepareAnnotatorData(dir);
  const testing::ProgramRun run = expectAnnotated(dir, {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation"},
                                                  dir.file("psm.msp"), dir.file("psm_annotated.msp"));
  const std::string said = messages(run, dir.file("psm_annotated.msp"));
  EXPECT_TRUE(precursorWarnings(said).empty()) << said;
}

// Monoisotopic residue masses, for peptides whose calculated m/z a test computes itself.
double residueMass(char residue) {
  static const std::map<char, double> masses = {
      {'A', 71.037114},  {'C', 103.009185}, {'D', 115.026943}, {'E', 129.042593}, {'F', 147.068414},
      {'G', 57.021464},  {'H', 137.058912}, {'I', 113.084064}, {'K', 128.094963}, {'L', 113.084064},
      {'M', 131.040485}, {'N', 114.042927}, {'P', 97.052764},  {'Q', 128.058578}, {'R', 156.101111},
      {'S', 87.032028},  {'T', 101.047679}, {'V', 99.068414},  {'W', 186.079313}, {'Y', 163.06332}};
  return masses.at(residue);
}

TEST(TrasconAnnotation, EveryBuiltInModificationIsKnownToVelmoraWithItsMass) {
  // One row per built-in row and residue, the residue at its site of a short peptide.
  std::string table =
      "Spectrum\tSpectrum File\tPeptide\tModified Peptide\tPeptide Length\tCharge\tRetention\tObserved Mass\t"
      "Calibrated Observed Mass\tObserved M/Z\tCalibrated Observed M/Z\tCalculated Peptide Mass\tCalculated M/Z\t"
      "Delta Mass\tExpectation\tHyperscore\tNextscore\tPeptideProphet Probability\tNumber of Enzymatic Termini\t"
      "Number of Missed Cleavages\tProtein Start\tProtein End\tIntensity\tAssigned Modifications\t"
      "Observed Modifications\tIs Unique\tProtein\n";
  std::string mgf;
  int scan = 0;
  for (const MassModification& row : builtinMassModifications()) {
    for (char residue : row.residues.empty() ? std::string("A") : row.residues) {
      std::string peptide = "GA" + std::string(1, residue) + "LK";
      char mass_text[32];
      std::snprintf(mass_text, sizeof mass_text, "%.4f", row.mass);
      std::string entry = "3" + std::string(1, residue) + "(" + mass_text + ")";
      if (row.site == ModSite::NTerm) {
        peptide = std::string(1, residue) + "GALK";
        entry = std::string("N-term(") + mass_text + ")";
      } else if (row.site == ModSite::CTerm) {
        peptide = "GAL" + std::string(1, residue == 'A' ? 'K' : residue);
        entry = std::string("C-term(") + mass_text + ")";
      }
      double mass = 18.010565 + row.mass;
      for (char c : peptide) mass += residueMass(c);
      char mz[32];
      std::snprintf(mz, sizeof mz, "%.4f", (mass + 2 * 1.007276) / 2);
      ++scan;
      const std::string title = "run3." + std::to_string(scan) + "." + std::to_string(scan) + ".2";
      table += testing::tableRow(27, {{0, title}, {2, peptide}, {5, "2"}, {12, mz}, {13, "0"}, {15, "20"},
                                      {23, entry}}) + "\n";
      mgf += "BEGIN IONS\nTITLE=" + title + "\nPEPMASS=" + mz + "\n147.1128 100.0\n" + "END IONS\n";
    }
  }
  ScratchDir dir;
  dir.write("psm.tsv", table);
  dir.write("run3_calibrated.mgf", mgf);
  prepareAnnotatorData(dir);
  const testing::ProgramRun run = expectAnnotated(dir, {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation"},
                                                  dir.file("psm.msp"), dir.file("psm_annotated.msp"));
  EXPECT_EQ(testing::countRecords(testing::readFile(dir.file("psm.msp"))), scan);
  const std::string said = messages(run, dir.file("psm_annotated.msp"));
  EXPECT_TRUE(precursorWarnings(said).empty()) << said;
}

TEST(TrasconAnnotation, ToleranceAndSilenceReachVelmora) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  prepareAnnotatorData(dir);
  const testing::ProgramRun run =
      expectAnnotated(dir, {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation", "-r", "0.4Da", "-p", "n"},
                      dir.file("psm.msp"), dir.file("psm_annotated.msp"));
  EXPECT_NE(testing::readFile(dir.file("psm_annotated.msp")).find(" Unassigned_all_0.4Da="), std::string::npos);
  EXPECT_EQ((run.out + run.err).find("Read formula:"), std::string::npos);
}

TEST(TrasconAnnotation, VelmorasStatusIsJudgedByItsOwnConvention) {
  // Velmora, started by Trascon, inherits VELMORA_EXIT_CODES and so answers in posix statuses
  // too; --exit-codes=posix is Trascon's alone. Trascon's own status follows its setting, and
  // a failed annotation (without the substitutions in mod_added.txt Velmora refuses the
  // library) is a failed run.
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    bool refused;
    int status;
    const char* failure;  // how Trascon names Velmora's status, when it failed
  } cases[] = {
      {{}, {}, false, 1, nullptr},
      {{}, {}, true, 0, " with exit status 0 (1 is success); "},
      {{"--exit-codes=posix"}, {}, false, 0, nullptr},
      {{"--exit-codes=posix"}, {}, true, 1, " with exit status 0 (1 is success); "},
      {{}, {"VELMORA_EXIT_CODES=posix"}, false, 0, nullptr},
      {{}, {"VELMORA_EXIT_CODES=posix"}, true, 1, " with exit status 1 (0 is success); "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.options.empty() ? "" : c.options[0]) + (c.environment.empty() ? "" : c.environment[0]) +
                 (c.refused ? " refused" : " accepted"));
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    prepareAnnotatorData(dir);
    if (c.refused) dir.write("mod_added.txt", "");
    std::vector<std::string> arguments = {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const testing::ProgramRun run = runProgram(arguments, dir.path().string(), c.environment);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.failure != nullptr) {
      EXPECT_NE(run.out.find("Velmora failed on " + dir.file("psm.msp") + c.failure), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(run.out.find("Velmora failed"), std::string::npos) << run.out;
    const long long records = testing::countRecords(testing::readFile(dir.file("psm_annotated.msp")));
    EXPECT_GT(records, 0);
    EXPECT_EQ(records, testing::countRecords(testing::readFile(dir.file("psm.msp"))));
  }
  // A failure and a usage error start no annotator.
  ScratchDir dir;
  const testing::ProgramRun missing =
      runProgram({TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation", "--exit-codes=posix"},
                 dir.path().string());
  EXPECT_EQ(missing.status, 1);
  dir.copyFixtures("msfragger");
  const testing::ProgramRun usage = runProgram(
      {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation", "score"}, dir.path().string(),
      {"VELMORA_EXIT_CODES=posix"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm_annotated.msp")));
}

class TrasconRealAnnotation : public ::testing::TestWithParam<testing::RealTable> {};

TEST_P(TrasconRealAnnotation, ConvertedRealTableIsAnnotatedWithItsModifications) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  const testing::RealTable& table = GetParam();
  ScratchDir dir;
  prepareAnnotatorData(dir, table.mod_added);
  const std::string input = testing::linkRealTable(dir, table);
  const std::string stem = input.substr(0, input.rfind('.'));
  const testing::ProgramRun run =
      expectAnnotated(dir, {TRASCON_EXE, input, table.keyword, "annotation"}, stem + ".msp", stem + "_annotated.msp");
  if (std::string(table.keyword) != "MSFragger") return;

  // Every modification is placed: Velmora's precursor m/z is the table's calculated one, and a
  // precursor warning comes only from the observed mass shift that Parent= carries.
  for (const std::string& line : lines(testing::readFile(stem + "_annotated.msp"))) {
    if (line.rfind("Comments: ", 0) == 0) {
      EXPECT_NEAR(field(line, "Theo_mz"), field(line, "Calculated_M/Z"), 5e-4) << line;
    }
  }
  const std::vector<std::string> converted = lines(testing::readFile(stem + ".msp"));
  for (const auto& [number, warning] : precursorWarnings(messages(run, stem + "_annotated.msp"))) {
    ASSERT_LE(number, static_cast<long long>(converted.size())) << warning;
    const std::string& comment = converted[static_cast<std::size_t>(number - 1)];
    EXPECT_GT(std::fabs(field(comment, "Parent") - field(comment, "Calculated_M/Z")), 1e-3) << warning;
  }
  // Velmora's summary counts those warnings by cause; the fpics table's precursors were picked
  // on an isotope peak: 695 on the first, 121 on the second and 28 on the third (844 of 844).
  const std::size_t warnings =
      precursorWarnings(testing::readFile(stem + "_annotated.msp.log")).size();
  if (warnings == 0) return;
  const std::regex hint(
      R"(Hint: precursor warnings by cause: ([0-9]+) \+1, ([0-9]+) \+2 and ([0-9]+) \+3 13C offsets )"
      R"(\(the precursor picked on an isotope peak\), ([0-9]+) other\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, hint)) << run.out;
  long long counted = 0;
  for (int i = 1; i <= 4; ++i) counted += std::stoll(m[i]);
  EXPECT_EQ(counted, static_cast<long long>(warnings));
  if (std::string(table.table) == "psm.tsv") {
    EXPECT_EQ(m[0].str().substr(0, 70), "Hint: precursor warnings by cause: 695 +1, 121 +2 and 28 +3 13C offset");
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, TrasconRealAnnotation, ::testing::ValuesIn(testing::realTables()),
                         [](const ::testing::TestParamInfo<testing::RealTable>& info) {
                           std::string name = info.param.table;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace trascon
