// Backbone and precursor m/z worked out by hand, independently of the program: each peak of a
// small library sits on one hand-computed ion, and a whole run must give it that ion's label
// with a deviation that prints as zero.
//
// Sums of monoisotopic element masses as in data/element_mw.txt (H 1.00782503223, C 12,
// N 14.00307400443, O 15.99491461957, S 31.9720711744) over the residues (peptide bonds
// formed, so each residue is its amino acid less H2O):
//   b_n = (residues 1..n + z H − z e) / z,   a_n = b_n less CO,
//   y_n = (last n residues + H2O + z H − z e) / z,   p = (all residues + H2O + z H − z e) / z,
// with the electron at 0.00055. Carbamidomethyl/CAM adds C2H3NO, Oxidation adds O. A fragment
// is made at charge z ≥ 2 only when it holds at least z − 1 of H, K, R. Every m/z is rounded up
// in the sixth decimal, so the peak lies at most 0.01 ppm above the ion and prints 0.0, not
// -0.0; an electron mass or a hydrogen wrongly counted would shift it by several ppm.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/test_context.h"

namespace velmora {
namespace {

struct HandIon {
  const char* label;  // as the annotation writes it, charge part included
  double mz;
};

struct HandCase {
  const char* name;     // test name
  const char* header;   // Name and Comment lines
  std::vector<HandIon> ions;  // in ascending m/z
};

const std::vector<HandCase>& handCases() {
  static const std::vector<HandCase> cases = {
      // No basic residue: every fragment at charge 1 only.
      {"PEPTIDE_charge1",
       "Name: PEPTIDE/1\nComment: Mods=0\n",
       {{"y1", 148.060433}, {"a2", 199.107718}, {"b2", 227.102632}, {"y2", 263.087376},
        {"b3", 324.155396}, {"y5", 574.271883}, {"p", 800.367240}}},
      // C+C2H3NO and M+O; only y ions hold the K. The precursor at the record's charge has no
      // charge part, at charge 1 it has ^1.
      {"ACMDLK_carbamidomethyl_oxidation_charge2",
       "Name: ACMDLK/2\nComment: Mods=2/1,C,Carbamidomethyl/2,M,Oxidation\n",
       {{"y1^2", 74.060039}, {"y2^2", 130.602071}, {"y1", 147.112803}, {"b2", 232.075038},
        {"a3", 351.115523}, {"p", 377.167124}, {"b3", 379.110438}, {"y4", 522.259210},
        {"p^1", 753.326972}}},
      // Modification from the Name line; K in b3 allows b3^2, K and R in y3 allow y3^3.
      {"GCKVR_cam_charge3",
       "Name: GCKVR/3_1(1,C,CAM)\nComment: Origin=Consensus\n",
       {{"y3^3", 134.765626}, {"y2^2", 137.597320}, {"b3^2", 173.580813}, {"p", 207.116331},
        {"b2", 218.059388}, {"y2", 274.187365}, {"p^2", 310.170858}, {"b3", 346.154351}}},
  };
  return cases;
}

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// The labels of every peak of the first record of an annotated library, in peak order.
std::vector<std::vector<std::string>> peakLabels(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  std::string line;
  bool in_peaks = false;
  while (std::getline(in, line)) {
    if (line.rfind("Num peaks: ", 0) == 0) {
      in_peaks = true;
    } else if (in_peaks && !line.empty()) {
      const size_t open = line.find('"'), close = line.rfind('"');
      std::vector<std::string> labels;
      if (open != std::string::npos && close > open) {
        std::istringstream parts(line.substr(open + 1, close - open - 1));
        std::string label;
        while (std::getline(parts, label, ',')) labels.push_back(label);
      }
      out.push_back(labels);
    } else if (in_peaks) {
      break;
    }
  }
  return out;
}

class HandMasses : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandMasses, EachPeakGetsItsIonAtZeroDeviation) {
  const HandCase& c = GetParam();
  std::string library = c.header;
  library += "Num peaks: " + std::to_string(c.ions.size()) + "\n";
  std::vector<std::string> mz_texts;
  for (const HandIon& ion : c.ions) {
    char mz[32];
    std::snprintf(mz, sizeof mz, "%.6f", ion.mz);
    mz_texts.emplace_back(mz);
    library += mz_texts.back() + "\t1000\n";
  }
  library += "\n";

  testing::TempDir dir("hand-masses");
  dir.write("lib.msp", library);
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "lib.msp out.msp -p n", console), 1) << console;
  const auto labels = peakLabels(testing::readFile(dir.file("out.msp")));
  ASSERT_EQ(labels.size(), c.ions.size());
  for (size_t k = 0; k < c.ions.size(); ++k) {
    const std::string expected = std::string(c.ions[k].label) + "/0.0ppm";
    bool found = false;
    for (const std::string& label : labels[k]) found = found || label == expected;
    EXPECT_TRUE(found) << "peak " << mz_texts[k] << ": expected " << expected << " among "
                       << ::testing::PrintToString(labels[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(Peptides, HandMasses, ::testing::ValuesIn(handCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
