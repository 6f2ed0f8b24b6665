// Modification losses of glycopeptide ions: repeat counts by fragment, the +100 codes of the
// general losses, and the label losses of the precursor and the Y ions with their chain.

#include <gtest/gtest.h>

#include "ions/mod_loss_ions.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

constexpr double kPhosphoricAcid = 97.97689557339;  // H3PO4
constexpr double kTmt = 229.162932;                 // the pseudo-element Zy

class GlycoModLossIons : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }
  static bool has(const IonTable& table, const std::string& name, int z) {
    auto it = table.find(name);
    return it != table.end() && it->second.count(z);
  }
  AnnotatorContext ctx;
};

// An ion expected at a charge under an ion-type code.
struct IonCase {
  const char* name;
  int charge;
  int code;
};

TEST_F(GlycoModLossIons, PhosphateLossesOfGlycopeptideIons) {
  // Glycan on N3, phosphate on S6 of AVNKTSPSVR.
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTSPSVR", 2, "2/2,N,G:G2H5/5,S,Phospho",
                                          testing::GlycoStage::kModLosses);
  const IonCase cases[] = {
      {"p-H3PO4", 2, 100},   {"Y1-H3PO4", 1, 101},  {"Y0-H3PO4", 2, 101},
      {"y5-H3PO4", 1, 103},  {"b6-H3PO4", 2, 103},  {"b'6-H3PO4", 1, 104},
      {"y'8-H3PO4", 2, 104}, {"y'8+{G}-H3PO4", 2, 104}, {"Y0+C4H6NO-H3PO4", 1, 101},
  };
  for (const IonCase& c : cases) {
    EXPECT_TRUE(has(r.loss_ion_formula_table, c.name, c.charge)) << c.name;
    EXPECT_EQ(testing::codeOfIon(r, c.name, c.charge), c.code) << c.name << "^" << c.charge;
  }
  for (const char* none : {"y4-H3PO4", "b5-H3PO4", "b'5-H3PO4", "p-2H3PO4", "{G}-H3PO4",
                           "a6-H3PO4", "IKA-H3PO4"})
    EXPECT_FALSE(r.loss_ion_formula_table.count(none)) << none;
  EXPECT_FALSE(r.ion_formula_table.count("p-H3PO4"));  // general losses are never parents
  EXPECT_NEAR(r.loss_ion_formula_table.at("Y1-H3PO4").at(2).mz,
              testing::mzOf(r, "Y1", 2) - kPhosphoricAcid / 2, 1e-9);
  EXPECT_EQ(ctx.log.find("Unknown ion"), std::string::npos);
}

TEST_F(GlycoModLossIons, LabelLossesChainWhileLabelsRemain) {
  // TMT on the N-terminus and on K4.
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "3/0,A,TMT/2,N,G:G2H5/3,K,TMT",
                                          testing::GlycoStage::kModLosses);
  const IonCase cases[] = {
      {"p-TMT", 1, 0},        {"p-TMT", 2, 10},      {"p-TMT-TMT", 1, 10},
      {"p-TMT-TMT", 2, 100},  {"Y1-TMT", 1, 1},      {"Y1-TMT", 2, 11},
      {"Y1-TMT-TMT", 2, 101}, {"Y0+C4H6NO-TMT", 1, 1},
  };
  for (const IonCase& c : cases) {
    EXPECT_TRUE(has(r.ion_formula_table, c.name, c.charge)) << c.name;
    EXPECT_EQ(testing::codeOfIon(r, c.name, c.charge), c.code) << c.name << "^" << c.charge;
  }
  EXPECT_FALSE(r.ion_formula_table.count("p-TMT-TMT-TMT"));  // only two labels to lose
  EXPECT_FALSE(r.ion_formula_table.count("b5-TMT"));
  EXPECT_NEAR(testing::mzOf(r, "p-TMT-TMT", 2), testing::mzOf(r, "p", 2) - kTmt, 1e-9);
}

}  // namespace
}  // namespace velmora
