// Water and ammonia losses of glycopeptide ions: which parents lose what, the codes of single
// losses, staged single losses as parents of double losses, and the conditional code of the
// double losses.

#include <gtest/gtest.h>

#include "ions/glyco_loss_ions.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

constexpr double kWater = 18.01056468403;  // H2O from the shipped element table

class GlycoLossIons : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G2H5", testing::GlycoStage::kAllLosses);
  }
  bool lossIon(const std::string& name, int z) const {
    auto it = r.loss_ion_formula_table.find(name);
    return it != r.loss_ion_formula_table.end() && it->second.count(z);
  }
  AnnotatorContext ctx;
  SpectrumRecord r;
};

TEST_F(GlycoLossIons, SingleLossesAndTheirCodes) {
  struct Case {
    const char* name;
    int charge;
    int code;
  };
  const Case cases[] = {
      {"p-H2O", 2, 10},     {"p-NH3", 1, 10},       {"Y1-H2O", 2, 11},   {"Y0-NH3", 1, 11},
      {"b5-H2O", 1, 13},    {"y3-NH3", 2, 13},      {"b'4-H2O", 2, 14},  {"y'8-NH3", 1, 14},
      {"a4-H2O", 1, 16},    {"{G}-NH3", 1, 12},     {"{G}-NH3", 2, 12},  {"{GH}-NH3", 1, 12},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(lossIon(c.name, c.charge)) << c.name;
    EXPECT_EQ(testing::codeOfIon(r, c.name, c.charge), c.code) << c.name << "^" << c.charge;
  }
  EXPECT_NEAR(testing::mzOf(r, "b5-H2O", 1), testing::mzOf(r, "b5", 1) - kWater, 1e-9);
  EXPECT_NEAR(testing::mzOf(r, "y3-H2O", 2), testing::mzOf(r, "y3", 2) - kWater / 2, 1e-9);
}

TEST_F(GlycoLossIons, ParentsThatLoseNothing) {
  for (const char* none : {
           "{G}-H2O-H2O",        // an oxonium ion loses water only as made with it
           "{H}-NH3",            // no nitrogen
           "{G2H}-NH3",          // three units
           "IKA-H2O",            // immonium ion
           "C7H5O2-H2O",         // diagnostic ion named by its formula
           "Y0+C4H6NO-H2O",      // names with "+" get no single loss
           "b'4+{G}-NH3",
           "b5-H2O-H2O",         // losses never stack
           "b5-2NH3",            // no double ammonia loss for glycopeptides
           "{G}-2H2O",           // oxonium ions get only the water-ammonia double loss
       })
    EXPECT_FALSE(r.loss_ion_formula_table.count(none)) << none;
}

TEST_F(GlycoLossIons, DoubleLossesAreConditional) {
  for (const char* name : {"b5-H2O+CO", "b5-2H2O", "b5-H2O-NH3", "p-2H2O", "Y1-H2O-NH3",
                           "Y0+C4H6NO-H2O+CO", "b'4+{G}-2H2O", "{G}-H2O-NH3"}) {
    EXPECT_TRUE(lossIon(name, 1)) << name;
    EXPECT_EQ(testing::codeOfIon(r, name, 1), 2000) << name;
    EXPECT_FALSE(r.ion_formula_table.count(name)) << name;  // never a parent
  }
  EXPECT_NEAR(testing::mzOf(r, "p", 2) - 2 * kWater / 2,
              r.loss_ion_formula_table.at("p-2H2O").at(2).mz, 1e-9);
}

TEST_F(GlycoLossIons, SingleLossesJoinTheIonTablesAndStagingEmpties) {
  EXPECT_TRUE(r.ion_formula_table.count("b5-H2O"));
  EXPECT_TRUE(r.ion_formula_table.count("{G}-NH3"));
  EXPECT_TRUE(r.staged_ion_formulas.empty());
  EXPECT_TRUE(r.staged_theo_ions.families.empty());
}

}  // namespace
}  // namespace velmora
