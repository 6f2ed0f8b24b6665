// Ions that lost a modification group: repeat counts from the sites inside each fragment, the
// methionine water variant, hexose losses, the label losses of isobaric tags, the composition
// guard and the report of parents of no known family.

#include <gtest/gtest.h>

#include <set>

#include "chemistry/formula.h"
#include "ions/mod_loss_ions.h"
#include "ions/neutral_loss_ions.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;

// Loss masses from the shipped element table (H 1.00782503223, C 12, O 15.99491461957,
// S 31.9720711744, P 30.97376199842).
constexpr double kPhosphoricAcid = -97.97689557339;  // H3PO4
constexpr double kMethanesulfenic = -63.99828592289;  // CH3SOH
constexpr double kWater = 18.01056468403;

class ModLossIons : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }

  SpectrumRecord built(const std::string& sequence, int charge, const std::string& mods) {
    SpectrumRecord r = testing::interpretedRecord(ctx, sequence, charge, mods);
    addNeutralLossIons(r, ctx, IonPath::kPlain);
    EXPECT_EQ(addModLossIons(r, ctx), 1);
    return r;
  }
  // Loss-table names that contain `label`.
  static Names withLabel(const SpectrumRecord& r, const std::string& label) {
    Names out;
    for (const auto& [name, charges] : r.loss_ion_formula_table)
      if (name.find(label) != std::string::npos) out.insert(name);
    return out;
  }
  AnnotatorContext ctx;
};

TEST_F(ModLossIons, TwoPhosphoSitesGiveOneOrTwoLossesByFragment) {
  // Sites at residues 3 (S) and 8 (T) of 10.
  const SpectrumRecord r = built("AASGGGATGK", 2, "2/2,S,Phospho/7,T,Phospho");
  const Names losses = withLabel(r, "H3PO4");
  EXPECT_TRUE(losses.count("y8-H3PO4"));   // residues 3-10 hold both sites
  EXPECT_TRUE(losses.count("y8-2H3PO4"));
  EXPECT_TRUE(losses.count("y3-H3PO4"));   // residues 8-10 hold one
  EXPECT_FALSE(losses.count("y3-2H3PO4"));
  EXPECT_TRUE(losses.count("b3-H3PO4"));
  EXPECT_FALSE(losses.count("b3-2H3PO4"));
  EXPECT_TRUE(losses.count("b8-2H3PO4"));
  for (const char* none : {"y2-H3PO4", "b2-H3PO4", "a3-H3PO4", "b3-H2O-H3PO4"})
    EXPECT_FALSE(losses.count(none)) << none;
  // The precursor loses up to every site, at every charge.
  for (const char* name : {"p-H3PO4", "p-2H3PO4"}) {
    ASSERT_TRUE(losses.count(name)) << name;
    EXPECT_EQ(r.loss_ion_formula_table.at(name).size(), 2u) << name;
  }
}

TEST_F(ModLossIons, LossMzIsTheParentsPlusTheLossPerCharge) {
  SpectrumRecord r = built("AASGGGATGK", 2, "2/2,S,Phospho/7,T,Phospho");
  const double p2 = r.ion_formula_table.at("p").at(2).mz;
  EXPECT_NEAR(r.loss_ion_formula_table.at("p-H3PO4").at(2).mz, p2 + kPhosphoricAcid / 2, 1e-9);
  EXPECT_NEAR(r.loss_ion_formula_table.at("p-2H3PO4").at(2).mz, p2 + kPhosphoricAcid, 1e-9);
  const double y8 = r.ion_formula_table.at("y8").at(1).mz;
  EXPECT_NEAR(r.loss_ion_formula_table.at("y8-2H3PO4").at(1).mz, y8 + 2 * kPhosphoricAcid, 1e-9);
  // Filed under the single-loss code with their charge.
  bool indexed = false;
  for (const TheoIon& ion : r.theo_ions.ions(plain_code::kSingleLoss))
    indexed |= ion.name == "p-2H3PO4" && ion.charge == 2;
  EXPECT_TRUE(indexed);
}

TEST_F(ModLossIons, PhosphoOnTyrosineIsNotTracked) {
  const SpectrumRecord r = built("AYGK", 2, "1/1,Y,Phospho");
  EXPECT_EQ(r.mod_site_count.at("Phospho"), 0);
  EXPECT_TRUE(withLabel(r, "H3PO4").empty());
}

TEST_F(ModLossIons, OxidisedMethionineAndItsWaterVariant) {
  // Oxidised methionine at residue 4 of 9.
  const SpectrumRecord r = built("GGGMGGGGK", 1, "1/3,M,Oxidation");
  const Names losses = withLabel(r, "CH3SOH");
  EXPECT_TRUE(losses.count("b4-CH3SOH"));
  EXPECT_TRUE(losses.count("b4-CH3SOH-H2O"));
  EXPECT_FALSE(losses.count("b3-CH3SOH"));
  EXPECT_FALSE(losses.count("b3-CH3SOH-H2O"));
  EXPECT_TRUE(losses.count("y6-CH3SOH-H2O"));  // residues 4-9
  EXPECT_FALSE(losses.count("y5-CH3SOH"));
  EXPECT_TRUE(losses.count("p-CH3SOH-H2O"));
  const double b4 = r.ion_formula_table.at("b4").at(1).mz;
  EXPECT_NEAR(r.loss_ion_formula_table.at("b4-CH3SOH").at(1).mz, b4 + kMethanesulfenic, 1e-9);
  EXPECT_NEAR(r.loss_ion_formula_table.at("b4-CH3SOH-H2O").at(1).mz,
              b4 + kMethanesulfenic - kWater, 1e-9);
  // b4: 3 G (C2H3NO) + oxidised M (C5H9NO2S) + the charge hydrogen = C11H19N4O5S.
  EXPECT_EQ(canonicalText(r.loss_ion_formula_table.at("b4-CH3SOH").at(1).formula, ctx.symbols),
            "C10H15N4O4S0");
  EXPECT_EQ(
      canonicalText(r.loss_ion_formula_table.at("b4-CH3SOH-H2O").at(1).formula, ctx.symbols),
      "C10H13N4O3S0");
}

TEST_F(ModLossIons, TwoOxidisedMethioninesRepeatTheWaterVariantToo) {
  const SpectrumRecord r = built("GMGMGK", 2, "2/1,M,Oxidation/3,M,Oxidation");
  const Names losses = withLabel(r, "CH3SOH");
  EXPECT_TRUE(losses.count("p-2CH3SOH-H2O"));
  EXPECT_TRUE(losses.count("b4-2CH3SOH"));
  EXPECT_FALSE(losses.count("b3-2CH3SOH"));
  const double p2 = r.ion_formula_table.at("p").at(2).mz;
  EXPECT_NEAR(r.loss_ion_formula_table.at("p-2CH3SOH-H2O").at(2).mz,
              p2 + (2 * kMethanesulfenic - kWater) / 2, 1e-9);
}

TEST_F(ModLossIons, HexoseGivesFourLossesPerParentHoldingTheSite) {
  // Hexose on the lysine, residue 3 of 6; no neutral losses in the tables here.
  SpectrumRecord r = testing::interpretedRecord(ctx, "GGKGGR", 1, "1/2,K,Hex");
  addModLossIons(r, ctx);
  auto startingWith = [&](const std::string& parent) {
    Names out;
    for (const auto& [name, charges] : r.loss_ion_formula_table)
      if (name.rfind(parent + "-", 0) == 0) out.insert(name);
    return out;
  };
  EXPECT_EQ(startingWith("y4"), (Names{"y4-3H2O", "y4-3H2O-HCHO", "y4-4H2O", "y4-C6H10O5"}));
  EXPECT_EQ(startingWith("b3"), (Names{"b3-3H2O", "b3-3H2O-HCHO", "b3-4H2O", "b3-C6H10O5"}));
  EXPECT_EQ(startingWith("p"), (Names{"p-3H2O", "p-3H2O-HCHO", "p-4H2O", "p-C6H10O5"}));
  EXPECT_TRUE(startingWith("y3").empty());  // residues 4-6 hold no hexose
  EXPECT_TRUE(startingWith("b2").empty());
}

TEST_F(ModLossIons, IsobaricLabelsLeaveThePrecursorOnceOnThePlainPath) {
  // iTRAQ on the N-terminal residue and on the lysine.
  const SpectrumRecord itraq = built("GGK", 2, "2/0,G,iTRAQ/2,K,iTRAQ");
  EXPECT_EQ(withLabel(itraq, "iTRAQ"), (Names{"p-iTRAQ"}));
  EXPECT_EQ(itraq.loss_ion_formula_table.at("p-iTRAQ").size(), 2u);
  const double p1 = itraq.ion_formula_table.at("p").at(1).mz;
  EXPECT_NEAR(itraq.loss_ion_formula_table.at("p-iTRAQ").at(1).mz, p1 - 144.102063, 1e-9);

  const SpectrumRecord tmt = built("GGK", 2, "1/0,G,TMT");
  EXPECT_EQ(withLabel(tmt, "TMT"), (Names{"p-TMT"}));
  EXPECT_NEAR(tmt.loss_ion_formula_table.at("p-TMT").at(2).mz,
              tmt.ion_formula_table.at("p").at(2).mz - 229.162932 / 2, 1e-9);
}

TEST_F(ModLossIons, LossOfAtomsTheParentLacksMakesNoIon) {
  // A user modification matching the phospho pattern but holding no phosphorus.
  ctx.mod_formulas["PhosphoLess"] = "HO3";
  const SpectrumRecord r = built("GSGK", 1, "1/1,S,PhosphoLess");
  EXPECT_EQ(r.mod_site_count.at("Phospho"), 1);
  EXPECT_TRUE(withLabel(r, "H3PO4").empty());
  EXPECT_EQ(ctx.log, "");
}

TEST_F(ModLossIons, ParentOfUnknownFamilyIsReportedPerLossRow) {
  SpectrumRecord r = testing::interpretedRecord(ctx, "GMGK", 1, "1/1,M,Oxidation");
  r.ion_formula_table["x1"][1] = IonEntry{};
  addModLossIons(r, ctx);
  EXPECT_EQ(ctx.log, "!1 Unknown ion: x1\n!2 Unknown ion: x1\n");
  EXPECT_EQ(ctx.ok, 1);
  EXPECT_TRUE(r.loss_ion_formula_table.count("b2-CH3SOH"));  // the build goes on
}

TEST_F(ModLossIons, NoTrackedModificationNoIons) {
  SpectrumRecord r = testing::interpretedRecord(ctx, "GGK", 2, "0");
  addModLossIons(r, ctx);
  EXPECT_TRUE(r.loss_ion_formula_table.empty());
  EXPECT_TRUE(r.theo_ions.ions(plain_code::kSingleLoss).empty());
}

}  // namespace
}  // namespace velmora
