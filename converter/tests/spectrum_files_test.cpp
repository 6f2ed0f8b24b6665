// The Trascon program on spectra in mzML files: made from the MGF fixtures by OpenMS's FileConverter
// (or checked in, for the compressed arrays), they give the records the MGF files give, and the
// file that serves a run is the first of the documented order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "test_support.h"
#include "text_fields.h"

namespace trascon {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::runTrascon;
using testing::runProgram;
using testing::ScratchDir;

bool haveFileConverter() { return std::system("command -v FileConverter >/dev/null 2>&1") == 0; }

// FileConverter's mzML of an MGF file; false when it failed.
bool fileConverter(const std::string& mgf, const std::string& mzml) {
  const std::string command = "FileConverter -no_progress -in '" + mgf + "' -out '" + mzml + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && fs::exists(mzml);
}

struct Record {
  std::string name;
  double parent = 0;
  std::vector<std::pair<double, double>> peaks;
};

std::vector<Record> records(const std::string& msp) {
  std::vector<Record> out;
  std::istringstream in(msp);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Name: ", 0) == 0) {
      out.push_back({line.substr(6), 0, {}});
    } else if (line.rfind("Comments: Parent=", 0) == 0) {
      out.back().parent = leadingDecimal(line.substr(17));
    } else if (!line.empty() && line[0] >= '0' && line[0] <= '9' && !out.empty()) {
      const std::size_t gap = line.find_first_of(" \t");
      out.back().peaks.emplace_back(leadingDecimal(line), leadingDecimal(line.substr(gap + 1)));
    }
  }
  return out;
}

// How close a peak of the mzML's arrays must come to the MGF's text: relative limits.
struct Precision {
  double mz, intensity;
};

void expectSameRecords(const std::string& mgf_msp, const std::string& mzml_msp, Precision precision) {
  const std::vector<Record> expected = records(mgf_msp), got = records(mzml_msp);
  ASSERT_EQ(got.size(), expected.size());
  ASSERT_FALSE(got.empty());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(got[i].name, expected[i].name);
    EXPECT_EQ(got[i].parent, expected[i].parent);
    ASSERT_EQ(got[i].peaks.size(), expected[i].peaks.size());
    for (std::size_t k = 0; k < got[i].peaks.size(); ++k) {
      const auto [mz, intensity] = expected[i].peaks[k];
      EXPECT_LE(std::abs(got[i].peaks[k].first - mz), precision.mz * mz) << k;
      EXPECT_LE(std::abs(got[i].peaks[k].second - intensity), precision.intensity * intensity) << k;
    }
  }
}

// What a 32-bit float keeps of a value: the shortest text of the float reads back to it, so the
// peak equals the MGF's value narrowed to a float.
constexpr Precision kFloat32 = {6e-8, 6e-8};

TEST(TrasconSpectrumFiles, MzmlMadeFromTheMgfFixturesGivesTheRecordsOfTheMgfFiles) {
  if (!haveFileConverter()) GTEST_SKIP() << "OpenMS's FileConverter (Debian topp) is not installed";
  struct Case {
    const char* what;
    const char* table;
    const char* keyword;
    std::vector<std::string> fixtures;  // folder/file
    const char* mgf;                     // the MGF file the mzML is made of
    const char* mzml;                    // the name that serves the run
  } cases[] = {
      {"MSFragger, calibrated mzML", "psm.tsv", "MSFragger", {"msfragger-mods/psm.tsv"}, "run2_calibrated.mgf",
       "run2_calibrated.mzML"},
      {"MSFragger, plain mzML", "psm.tsv", "MSFragger", {"msfragger-mods/psm.tsv"}, "run2_calibrated.mgf",
       "run2.mzML"},
      {"pGlyco, mzML after the MGF names", "pGlycoDB-GP-FDR-Pro-Quant-Site.txt", "pGlyco",
       {"pglyco/pGlycoDB-GP-FDR-Pro-Quant-Site.txt"}, "run2_HCDFT.mgf", "run2.mzML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = fs::path(c.fixtures[0]).parent_path().string();
    ScratchDir from_mgf, from_mzml;
    for (const ScratchDir* dir : {&from_mgf, &from_mzml})
      fs::copy_file(testing::fixturePath(c.fixtures[0]), dir->path() / c.table);
    fs::copy_file(testing::fixturePath(folder + "/" + c.mgf), from_mgf.path() / c.mgf);
    ASSERT_TRUE(fileConverter(testing::fixturePath(folder + "/" + c.mgf), from_mzml.file(c.mzml)));

    const ProgramRun mgf_run = runTrascon(from_mgf, {c.table, c.keyword});
    const ProgramRun mzml_run = runTrascon(from_mzml, {c.table, c.keyword});
    ASSERT_EQ(mgf_run.status, 1) << mgf_run.out;
    ASSERT_EQ(mzml_run.status, 1) << mzml_run.out;
    EXPECT_NE(mzml_run.out.find("Spectra of run2: " + std::string(c.mzml) + " ("), std::string::npos)
        << mzml_run.out;
    const std::string msp = fs::path(c.table).replace_extension(".msp").string();
    // FileConverter keeps the m/z as 64-bit numbers and the intensities as 32-bit ones.
    expectSameRecords(testing::readFile(from_mgf.file(msp)), testing::readFile(from_mzml.file(msp)),
                      {1e-15, kFloat32.intensity});
  }
}

TEST(TrasconSpectrumFiles, NumpressZlibAndMzxmlSpectraGiveTheRecordsOfTheMgfFile) {
  // The fixtures are run2_calibrated.mgf of msfragger-mods made mzML: with MS-Numpress arrays
  // (indexed, by FileConverter -lossy_compression) and with zlib-compressed 32-bit arrays (not
  // indexed, written again by ProteoWizard's writer); and that zlib file, its ids made "scan=N"
  // from the titles, written as an indexed mzXML of 32-bit arrays by the same writer.
  struct Case {
    const char* folder;
    Precision precision;
  } cases[] = {{"mzml-numpress", {1e-9, 2e-4}}, {"mzml-zlib", kFloat32}, {"mzxml", kFloat32}};
  ScratchDir from_mgf;
  from_mgf.copyFixtures("msfragger-mods");
  ASSERT_EQ(runTrascon(from_mgf, {"psm.tsv", "MSFragger"}).status, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ScratchDir dir;
    fs::copy_file(testing::fixturePath("msfragger-mods/psm.tsv"), dir.path() / "psm.tsv");
    dir.copyFixtures(c.folder);
    const ProgramRun run = runTrascon(dir, {"psm.tsv", "MSFragger"});
    ASSERT_EQ(run.status, 1) << run.out;
    expectSameRecords(testing::readFile(from_mgf.file("psm.msp")), testing::readFile(dir.file("psm.msp")),
                      c.precision);
  }
}

TEST(TrasconSpectrumFiles, TheFirstFileOfTheOrderServesTheRunAndABadOneStopsTheRun) {
  const std::string mzml = testing::fixturePath("mzml-zlib/run2_calibrated.mzML");
  const std::string mgf = testing::fixturePath("msfragger-mods/run2_calibrated.mgf");
  const std::string pglyco_mgf = testing::fixturePath("pglyco/run2_HCDFT.mgf");
  struct Case {
    const char* what;
    const char* keyword;
    std::vector<std::pair<std::string, std::string>> files;  // name, source ("" for damaged text)
    std::string said;
    int status;
  } cases[] = {
      {"calibrated mzML before mzML and MGF", "MSFragger",
       {{"run2_calibrated.mzML", mzml}, {"run2.mzML", ""}, {"run2_calibrated.mgf", mgf}},
       "Spectra of run2: run2_calibrated.mzML (12 spectra).\n", 1},
      {"mzML before uncalibrated mzML", "MSFragger", {{"run2.mzML", mzml}, {"run2_uncalibrated.mzML", ""}},
       "Spectra of run2: run2.mzML (12 spectra).\n", 1},
      {"uncalibrated mzML before mzXML and MGF", "MSFragger",
       {{"run2_uncalibrated.mzML", mzml}, {"run2.mzXML", ""}, {"run2.mgf", ""}},
       "Spectra of run2: run2_uncalibrated.mzML (12 spectra).\n", 1},
      {"MGF files when there is no mzML", "MSFragger", {{"run2_calibrated.mgf", mgf}},
       "Spectra of run2: run2_calibrated.mgf (12 spectra).\n", 1},
      {"pGlyco: the MGF files before the mzML", "pGlyco", {{"run2_HCDFT.mgf", pglyco_mgf}, {"run2.mzML", ""}},
       "Spectra of run2: run2_HCDFT.mgf (5 spectra).\n", 1},
      {"a damaged mzML is named and stops the run", "MSFragger",
       {{"run2_calibrated.mzML", ""}, {"run2_calibrated.mgf", mgf}},
       "run2_calibrated.mzML is there but can not be read (", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const bool pglyco = std::string(c.keyword) == "pGlyco";
    const std::string table = pglyco ? "result.txt" : "psm.tsv";
    fs::copy_file(testing::fixturePath(pglyco ? "pglyco/pGlycoDB-GP-FDR-Pro-Quant-Site.txt" : "msfragger-mods/psm.tsv"),
                  dir.path() / table);
    for (const auto& [name, source] : c.files) {
      if (source.empty())
        dir.write(name, "<?xml version=\"1.0\"?>\n<mzML>cut short");
      else
        fs::copy_file(source, dir.path() / name);
    }
    const ProgramRun run = runTrascon(dir, {table, c.keyword});
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(fs::exists(dir.file(pglyco ? "result.msp" : "psm.msp")), c.status == 1);
  }
}

}  // namespace
}  // namespace trascon
