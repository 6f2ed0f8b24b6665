// Whole runs over the public libraries under shared/data/real, read in place (skipped when the
// data is absent). Each library is either annotated, with every record and peak back in order
// and every peak line carrying a well-formed annotation field, or refused by the format check
// where it really breaks the record format.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct RealLibrary {
  const char* path;     // under shared/data/real
  const char* args;     // extra arguments
  int status;           // 1 annotated, 0 refused
  const char* refusal;  // first message of a refusal
};

void PrintTo(const RealLibrary& l, std::ostream* os) { *os << l.path << " " << l.args; }

// Peak lines (m/z texts) of every record, in order; `num_peaks` (optional) gets the number each
// record's "Num peaks: " line gives.
std::vector<std::vector<std::string>> peakTexts(const std::string& text, bool output,
                                                std::vector<size_t>* num_peaks = nullptr) {
  std::vector<std::vector<std::string>> records;
  std::istringstream in(text);
  std::string line;
  bool in_peaks = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Name: ", 0) == 0) {
      records.emplace_back();
      in_peaks = false;
      continue;
    }
    if (records.empty()) continue;
    if (line.rfind("Num peaks: ", 0) == 0 || line.rfind("Num Peaks: ", 0) == 0) {
      in_peaks = true;
      if (num_peaks) num_peaks->push_back(std::stoul(line.substr(11)));
      continue;
    }
    if (!in_peaks) continue;
    if (line.empty()) {
      in_peaks = false;
      continue;
    }
    if (output) {
      static const std::regex field("^[^\t\" ]+\t[^\t\"]+\t\"[^\"]*\"$");
      EXPECT_TRUE(std::regex_match(line, field)) << "malformed peak line: " << line;
    }
    records.back().push_back(line.substr(0, line.find_first_of(" \t")));
  }
  return records;
}

class RealLibraryRun : public ::testing::TestWithParam<RealLibrary> {};

TEST_P(RealLibraryRun, AnnotatedOrRefusedAsTheFileDeserves) {
  const RealLibrary& lib = GetParam();
  const fs::path input = testing::sharedDataDir() / "real" / lib.path;
  if (!fs::exists(input)) GTEST_SKIP() << input << " is not present";
  testing::TempDir dir("real");
  // As they stand: no modification of the user's own.
  dir.write("mod_added.txt", "");
  std::string console;
  const int status = testing::runVelmora(
      dir.path, "'" + input.string() + "' annotated.msp " + lib.args, console);
  ASSERT_EQ(status, lib.status) << console;
  if (lib.status == 0) {
    EXPECT_NE(console.find(lib.refusal), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(dir.file("annotated.msp")));
    return;
  }
  EXPECT_EQ(console.find("\n! mod_formula"), std::string::npos) << console;
  const auto in_peaks = peakTexts(testing::readFile(input), false);
  std::vector<size_t> num_peaks;
  const auto out_peaks =
      peakTexts(testing::readFile(dir.file("annotated.msp")), true, &num_peaks);
  EXPECT_EQ(out_peaks, in_peaks);
  // Readers take "Num peaks: " for the number of peak lines that follow.
  ASSERT_EQ(num_peaks.size(), out_peaks.size());
  for (size_t i = 0; i < out_peaks.size(); ++i)
    EXPECT_EQ(num_peaks[i], out_peaks[i].size()) << "record " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, RealLibraryRun,
    ::testing::Values(
        RealLibrary{"spectrum_io/myPrositLib.msp", "", 1, ""},
        RealLibrary{"ms2pip/target_predictions.msp", "", 1, ""},
        RealLibrary{"openms/SpectraSTSimilarityScore_1.msp", "", 1, ""},
        RealLibrary{"openms/SpectraSTSimilarityScore_1.msp", "-r 0.4Da", 1, ""},
        RealLibrary{"mzspeclib/cho_hcd_head.peaks-only.msp", "", 1, ""},
        // Oxidised methionine written into the peptide as M(O) as well as in Mods=, and
        // Glu->pyro-Glu.
        RealLibrary{"openms/MSPFile_test.msp", "", 1, ""},
        RealLibrary{"mzspeclib/bsa_consensus.peaks-only.msp", "-r 0.4Da", 1, ""},
        // Cluster ids instead of peptide/charge names.
        RealLibrary{"mzspeclib/broad_tcga_nonphospho_consensus_rec.head.msp", "", 0,
                    "! line 1 Name: Cluster_000001_T_Si_000001 NS=4498 NR=660 Ch=2 wrong format: "
                    "without / \n"}),
    [](const auto& info) {
      std::string name = fs::path(info.param.path).stem().string() +
                         (std::string(info.param.args).empty() ? "" : "_Da");
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace velmora
