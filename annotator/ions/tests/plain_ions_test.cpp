// The typed ions of plain peptides: which residues give which immonium and side-chain ions
// (singly charged, the ions of carbamidomethylated cysteine and oxidised methionine), which
// internal pieces are admitted and by which rule with their variants, formulas and m/z, and the
// ions that lost a modification group (repeat counts from the sites inside each fragment, the
// methionine water variant, hexose and label losses, the composition guard).

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "chemistry/formula.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;
using Numbers = std::map<std::string, int32_t>;
using testing::nameOf;

// Masses from the shipped element table: H 1.00782503223, C 12, N 14.00307400443,
// O 15.99491461957, S 31.9720711744, P 30.97376199842; electron 0.00055.
constexpr double kProlineImmonium = 70.06512426227;  // C4NH8 less an electron
constexpr double kCamCysteine = 133.0430090929;      // C4H9N2OS less an electron
constexpr double kOxidisedMet = 120.0477601207;      // C4NOSH10 less an electron
constexpr double kPhosphoricAcid = -97.97689557339;  // H3PO4
constexpr double kMethanesulfenic = -63.99828592289;  // CH3SOH
constexpr double kWater = 18.01056468403;

bool isModLoss(const IonKind& k) {
  return k.loss == LossKind::kMod || k.loss == LossKind::kModAndWater || k.loss == LossKind::kLabelGroup;
}

class PlainIonsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }
  void build(const std::string& sequence, int charge, const std::string& mods = "0") {
    r = testing::plainRecord(ctx, s, sequence, charge, mods);
  }
  void buildWithPieces(const std::string& sequence, const std::string& mods = "0", int charge = 2) {
    build(sequence, charge, mods);
    addPlainInternalFragments(r, ctx, s.ions);
  }
  Names names(PlainCode code) const {
    Names out;
    for (const TheoreticalIon& ion : s.ions.code(code)) out.insert(nameOf(s.ions, ion.kind));
    return out;
  }
  // The ion of that name and charge under a code; fails the test when it is absent.
  const TheoreticalIon& ion(PlainCode code, const std::string& name, int z = 1) const {
    return testing::ionNamed(s.ions, code, name, z);
  }
  std::string formulaOf(const TheoreticalIon& i) const {
    return canonicalText(s.ions.formula(i.kind, i.kind.charge), ctx.tables().symbols);
  }
  // Name -> charges of the ions that lost a table row or a modification group, where the name
  // holds `label`.
  std::map<std::string, std::set<int>> losses(const std::string& label) const {
    std::map<std::string, std::set<int>> out;
    for (PlainCode code : {PlainCode::kSingleLoss, PlainCode::kDoubleLoss})
      for (const TheoreticalIon& i : s.ions.code(code))
        if (const std::string n = nameOf(s.ions, i.kind); n.find(label) != std::string::npos)
          out[n].insert(i.kind.charge);
    return out;
  }
  // Names of the modification-loss ions of one parent ("y4", "p").
  Names modLossesOf(const std::string& parent) const {
    Names out;
    for (const TheoreticalIon& i : s.ions.code(PlainCode::kSingleLoss))
      if (const std::string n = nameOf(s.ions, i.kind); isModLoss(i.kind) && n.rfind(parent + "-", 0) == 0)
        out.insert(n);
    return out;
  }
  AnnotatorContext ctx;
  PlainScratch s;
  SpectrumRecord r;
};

// ---- immonium and side-chain ions ----

TEST_F(PlainIonsTest, PeptideGivesTheImmoniumRowsOfItsResiduesOnceEachSinglyCharged) {
  build("PEPTIDE", 3);
  EXPECT_EQ(names(PlainCode::kImmonium), (Names{"IPA", "IEA", "ITA", "ITB", "IIA", "IIB", "IIC", "IDA", "IDB"}));
  EXPECT_EQ(s.ions.code(PlainCode::kImmonium).size(), 9u);  // P and E occur twice
  for (const TheoreticalIon& i : s.ions.code(PlainCode::kImmonium)) EXPECT_EQ(i.kind.charge, 1);
  EXPECT_NEAR(ion(PlainCode::kImmonium, "IPA").mz, kProlineImmonium, 1e-9);
}

TEST_F(PlainIonsTest, NegativeRecordAddsTheElectronMassToImmoniumIons) {
  build("PEPTIDE", -2);
  EXPECT_NEAR(ion(PlainCode::kImmonium, "IPA").mz, kProlineImmonium + 2 * 0.00055, 1e-9);
}

TEST_F(PlainIonsTest, LetterWithoutRowAddsNoImmoniumIon) {
  build("XBZ", 2);
  EXPECT_TRUE(s.ions.code(PlainCode::kImmonium).empty());
}

TEST_F(PlainIonsTest, CamCysteineAndOxidisedMethionine) {
  const struct {
    const char* mods;
    Names modified_ions;  // ICCAM / IMC present
  } cases[] = {{"2/1,C,CAM/2,M,Oxidation", {"ICCAM", "IMC"}},
               {"1/1,C,Carbamidomethyl", {"ICCAM"}},
               {"1(2,M,Oxidation)", {"IMC"}},
               {"0", {}},
               {"1/1,C,Oxidation", {}}};  // oxidation on the cysteine is no oxidised methionine
  for (const auto& c : cases) {
    build("ACMK", 2, c.mods);
    const Names all = names(PlainCode::kImmonium);
    Names found;
    for (const char* name : {"ICCAM", "IMC"})
      if (all.count(name)) found.insert(name);
    EXPECT_EQ(found, c.modified_ions) << c.mods;
    EXPECT_TRUE(all.count("ICA") && all.count("IMA")) << c.mods;  // the unmodified rows stay
  }
}

TEST_F(PlainIonsTest, ModifiedImmoniumMassesEnteredOnce) {
  build("CMCK", 2, "3/0,C,CAM/1,M,Oxidation/2,C,CAM");
  EXPECT_NEAR(ion(PlainCode::kImmonium, "ICCAM").mz, kCamCysteine, 1e-9);
  EXPECT_NEAR(ion(PlainCode::kImmonium, "IMC").mz, kOxidisedMet, 1e-9);
  int iccam = 0;
  for (const TheoreticalIon& i : s.ions.code(PlainCode::kImmonium)) iccam += nameOf(s.ions, i.kind) == "ICCAM";
  EXPECT_EQ(iccam, 1);
}

// ---- internal pieces ----

struct AdmissionCase {
  const char* sequence;
  const char* mods;
  Names pieces;
  Numbers by_position;  // pieces admitted by their place near the C-terminus: the y number
};

void PrintTo(const AdmissionCase& c, std::ostream* os) { *os << c.sequence << " " << c.mods; }

class PieceAdmission : public PlainIonsTest, public ::testing::WithParamInterface<AdmissionCase> {};

TEST_P(PieceAdmission, AdmittedPiecesAndTheirYNumbers) {
  const auto& c = GetParam();
  buildWithPieces(c.sequence, c.mods);
  EXPECT_EQ(names(PlainCode::kInternal), c.pieces);
  Numbers by_position;
  for (const TheoreticalIon& i : s.ions.code(PlainCode::kInternal))
    if (const int32_t y = s.ions.fragments[i.kind.fragment].y_number) by_position[nameOf(s.ions, i.kind)] = y;
  EXPECT_EQ(by_position, c.by_position);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PieceAdmission,
    ::testing::Values(
        // Three residues leave no inner piece; four leave residues 2-3 only.
        AdmissionCase{"APK", "0", {}, {}},
        AdmissionCase{"APEK", "0", {"PE", "PE-CO"}, {}},
        AdmissionCase{"AGGK", "0", {"GG"}, {{"GG", 3}}},
        // AS: P follows (and it ends in S); PE: starts with P; SP: tryptic, 6 - 2 = 4.
        AdmissionCase{"GASPEK", "0", {"AS", "AS-H2O", "PE", "PE-CO", "SP"}, {{"SP", 4}}},
        // Length 10, tryptic: two-letter pieces from 0-based position 4 on (10 - 4 = 6).
        AdmissionCase{"GAVLIFWYMK", "0", {"IF", "FW", "WY", "YM"},
                      {{"IF", 6}, {"FW", 5}, {"WY", 4}, {"YM", 3}}},
        // KR (two basic residues) is admitted anywhere; its second occurrence, where the
        // tryptic rule would also hold, is not entered again.
        AdmissionCase{"AKRAKRGK", "0", {"KR", "RA", "AK", "RG"}, {{"RA", 6}, {"AK", 5}, {"RG", 3}}},
        // Not tryptic: only the glutamate rule admits AE and EG.
        AdmissionCase{"GAEGGA", "0", {"AE", "EG"}, {}},
        // A modified glutamate is written e and does not count as E.
        AdmissionCase{"GAEGGA", "1/2,E,Methylation", {}, {}},
        // A modified proline starting the piece is written p and does not count either, but
        // a modified proline after the piece does (the sequence letter is read there).
        AdmissionCase{"GAGPGGA", "1/3,P,Oxidation", {"AG"}, {}},
        // AE is admitted at position 1 by the glutamate rule; at position 4 the tryptic rule
        // would also hold, but a piece keeps its first admission.
        AdmissionCase{"GAEGAEGK", "0", {"AE", "EG", "GA"}, {{"GA", 5}}}));

TEST_F(PlainIonsTest, FormulaAndMzOfAPieceAndItsVariants) {
  buildWithPieces("GASPEK");
  // AS: 1.007825 + A (C3H5NO, 71.03711378515) + S (C3H5NO2, 87.03202840472) - 0.00055.
  const TheoreticalIon& as = ion(PlainCode::kInternal, "AS");
  EXPECT_NEAR(as.mz, 159.07641718987, 1e-9);
  EXPECT_EQ(formulaOf(as), "C6H11N2O3");
  const TheoreticalIon& water = ion(PlainCode::kInternal, "AS-H2O");
  EXPECT_NEAR(water.mz, 159.07641718987 - 18.010565, 1e-9);
  EXPECT_EQ(formulaOf(water), "C6H9N2O2");
  // PE: 1.007825 + P (C5H7NO) + E (C5H7NO3) - 0.00055; less CO 27.994915.
  EXPECT_NEAR(ion(PlainCode::kInternal, "PE").mz, 227.10263193836, 1e-9);
  EXPECT_NEAR(ion(PlainCode::kInternal, "PE-CO").mz, 199.10771693836, 1e-9);
  EXPECT_EQ(formulaOf(ion(PlainCode::kInternal, "PE-CO")), "C9H15N2O3");
  ASSERT_EQ(s.ions.code(PlainCode::kInternal).size(), 5u);  // all singly charged
}

TEST_F(PlainIonsTest, NegativeRecordPieceCarriesOneHydrogenLess) {
  buildWithPieces("GASPEK", "0", -2);
  const TheoreticalIon& as = ion(PlainCode::kInternal, "AS");
  EXPECT_NEAR(as.mz, 157.06186718987, 1e-9);  // -1.007825 + A + S + 0.00055
  EXPECT_EQ(formulaOf(as), "C6H9N2O3");
}

// ---- modification losses ----

TEST_F(PlainIonsTest, TwoPhosphoSitesGiveOneOrTwoLossesByFragment) {
  // Sites at residues 3 (S) and 8 (T) of 10.
  build("AASGGGATGK", 2, "2/2,S,Phospho/7,T,Phospho");
  const auto found = losses("H3PO4");
  for (const char* name : {"y8-H3PO4", "y8-2H3PO4", "y3-H3PO4", "b3-H3PO4", "b8-2H3PO4"})
    EXPECT_TRUE(found.count(name)) << name;  // y8 holds both sites, y3 and b3 one
  for (const char* none : {"y3-2H3PO4", "b3-2H3PO4", "y2-H3PO4", "b2-H3PO4", "a3-H3PO4", "b3-H2O-H3PO4"})
    EXPECT_FALSE(found.count(none)) << none;
  // The precursor loses up to every site, at every charge.
  EXPECT_EQ(found.at("p-H3PO4"), (std::set<int>{1, 2}));
  EXPECT_EQ(found.at("p-2H3PO4"), (std::set<int>{1, 2}));
}

TEST_F(PlainIonsTest, LossMzIsTheParentsPlusTheLossPerCharge) {
  build("AASGGGATGK", 2, "2/2,S,Phospho/7,T,Phospho");
  const double p2 = ion(PlainCode::kPrecursor, "p", 2).mz;
  EXPECT_NEAR(ion(PlainCode::kSingleLoss, "p-H3PO4", 2).mz, p2 + kPhosphoricAcid / 2, 1e-9);
  EXPECT_NEAR(ion(PlainCode::kSingleLoss, "p-2H3PO4", 2).mz, p2 + kPhosphoricAcid, 1e-9);
  const double y8 = ion(PlainCode::kY, "y8").mz;
  EXPECT_NEAR(ion(PlainCode::kSingleLoss, "y8-2H3PO4").mz, y8 + 2 * kPhosphoricAcid, 1e-9);
}

TEST_F(PlainIonsTest, PhosphoOnTyrosineIsNotTracked) {
  build("AYGK", 2, "1/1,Y,Phospho");
  ASSERT_NE(s.ions.mods.find("Phospho"), nullptr);
  EXPECT_EQ(s.ions.mods.find("Phospho")->sites, 0);
  EXPECT_TRUE(losses("H3PO4").empty());
}

TEST_F(PlainIonsTest, OxidisedMethionineAndItsWaterVariant) {
  // Oxidised methionine at residue 4 of 9.
  build("GGGMGGGGK", 1, "1/3,M,Oxidation");
  const auto found = losses("CH3SOH");
  for (const char* name : {"b4-CH3SOH", "b4-CH3SOH-H2O", "y6-CH3SOH-H2O", "p-CH3SOH-H2O"})
    EXPECT_TRUE(found.count(name)) << name;  // y6: residues 4-9
  for (const char* none : {"b3-CH3SOH", "b3-CH3SOH-H2O", "y5-CH3SOH"}) EXPECT_FALSE(found.count(none)) << none;
  const double b4 = ion(PlainCode::kB, "b4").mz;
  const TheoreticalIon& loss = ion(PlainCode::kSingleLoss, "b4-CH3SOH");
  const TheoreticalIon& both = ion(PlainCode::kSingleLoss, "b4-CH3SOH-H2O");
  EXPECT_NEAR(loss.mz, b4 + kMethanesulfenic, 1e-9);
  EXPECT_NEAR(both.mz, b4 + kMethanesulfenic - kWater, 1e-9);
  // b4: 3 G (C2H3NO) + oxidised M (C5H9NO2S) + the charge hydrogen = C11H19N4O5S.
  EXPECT_EQ(formulaOf(loss), "C10H15N4O4S0");
  EXPECT_EQ(formulaOf(both), "C10H13N4O3S0");
}

TEST_F(PlainIonsTest, TwoOxidisedMethioninesRepeatTheWaterVariantToo) {
  build("GMGMGK", 2, "2/1,M,Oxidation/3,M,Oxidation");
  const auto found = losses("CH3SOH");
  EXPECT_TRUE(found.count("p-2CH3SOH-H2O"));
  EXPECT_TRUE(found.count("b4-2CH3SOH"));
  EXPECT_FALSE(found.count("b3-2CH3SOH"));
  const double p2 = ion(PlainCode::kPrecursor, "p", 2).mz;
  EXPECT_NEAR(ion(PlainCode::kSingleLoss, "p-2CH3SOH-H2O", 2).mz, p2 + (2 * kMethanesulfenic - kWater) / 2, 1e-9);
}

TEST_F(PlainIonsTest, HexoseGivesFourLossesPerParentHoldingTheSite) {
  // Hexose on the lysine, residue 3 of 6.
  build("GGKGGR", 1, "1/2,K,Hex");
  EXPECT_EQ(modLossesOf("y4"), (Names{"y4-3H2O", "y4-3H2O-HCHO", "y4-4H2O", "y4-C6H10O5"}));
  EXPECT_EQ(modLossesOf("b3"), (Names{"b3-3H2O", "b3-3H2O-HCHO", "b3-4H2O", "b3-C6H10O5"}));
  EXPECT_EQ(modLossesOf("p"), (Names{"p-3H2O", "p-3H2O-HCHO", "p-4H2O", "p-C6H10O5"}));
  EXPECT_TRUE(modLossesOf("y3").empty());  // residues 4-6 hold no hexose
  EXPECT_TRUE(modLossesOf("b2").empty());
}

TEST_F(PlainIonsTest, IsobaricLabelsLeaveThePrecursorOnce) {
  // iTRAQ on the N-terminal residue and on the lysine.
  build("GGK", 2, "2/0,G,iTRAQ/2,K,iTRAQ");
  EXPECT_EQ(losses("iTRAQ"), (std::map<std::string, std::set<int>>{{"p-iTRAQ", {1, 2}}}));
  EXPECT_NEAR(ion(PlainCode::kSingleLoss, "p-iTRAQ").mz, ion(PlainCode::kPrecursor, "p").mz - 144.102063, 1e-9);

  build("GGK", 2, "1/0,G,TMT");
  EXPECT_EQ(losses("TMT"), (std::map<std::string, std::set<int>>{{"p-TMT", {1, 2}}}));
  EXPECT_NEAR(ion(PlainCode::kSingleLoss, "p-TMT", 2).mz, ion(PlainCode::kPrecursor, "p", 2).mz - 229.162932 / 2,
              1e-9);
}

TEST_F(PlainIonsTest, LossOfAtomsTheParentLacksMakesNoIon) {
  // A user modification matching the phospho pattern but holding no phosphorus.
  auto tables = std::make_shared<LoadedTables>(ctx.tables());
  tables->mod_formulas["PhosphoLess"] = "HO3";
  tables->chemistry = Chemistry{};
  buildChemistry(*tables, tables->chemistry);
  ctx.loaded = tables;
  build("GSGK", 1, "1/1,S,PhosphoLess");
  EXPECT_EQ(s.ions.mods.find("Phospho")->sites, 1);
  EXPECT_TRUE(losses("H3PO4").empty());
  EXPECT_EQ(ctx.log, "");
}

TEST_F(PlainIonsTest, NoTrackedModificationNoModificationLosses) {
  build("GGK", 2, "0");
  for (const TheoreticalIon& i : s.ions.code(PlainCode::kSingleLoss))
    EXPECT_FALSE(isModLoss(i.kind)) << nameOf(s.ions, i.kind);
}

// The loss rows walk the b, p and y fragments in the order of their stems' texts ("b10" before
// "b2"), strictly: no two share a stem.
TEST_F(PlainIonsTest, ParentsInStrictNameOrder) {
  for (const std::string sequence : {"GK", "PEPTIDEK", "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYACDEFGHIKR"}) {
    build(sequence, 3);
    const PlainIons& ions = s.ions;
    size_t b = 0, y = 0, p = 0;
    for (const Fragment& f : ions.fragments) {
      b += f.family == IonFamily::kB;
      y += f.family == IonFamily::kY;
      p += f.family == IonFamily::kPrecursor;
    }
    ASSERT_EQ(ions.parents.size(), b + y + p) << sequence;
    for (size_t k = 1; k < ions.parents.size(); ++k)
      EXPECT_LT(ions.stem(ions.fragments[ions.parents[k - 1]]), ions.stem(ions.fragments[ions.parents[k]]))
          << sequence;
  }
}

// A piece found at several places is entered once; pieces whose first eight letters agree but
// whose ends differ are each entered.
TEST_F(PlainIonsTest, RepeatedPieceEnteredOnceLongNamesTellApartByTheirEnds) {
  buildWithPieces("GPAAAAAAAAGPAAAAAAAACPAAAAAAAAGPEK");
  std::map<std::string, int> seen;
  for (const TheoreticalIon& i : s.ions.code(PlainCode::kInternal)) ++seen[nameOf(s.ions, i.kind)];
  for (const auto& [name, n] : seen) EXPECT_EQ(n, 1) << name;
  for (const char* name : {"PAAAAAAAAG", "PAAAAAAAAC", "PAAAAAAAAGP", "PAAAAAAAACP", "PAAAAAAAAGPAAAAAAAAC", "PE"})
    EXPECT_EQ(seen.count(name), 1u) << name;
}

// A table loss removing more atoms than a parent holds makes no ion of that parent: three
// sulfurs are lost only from the fragments holding three cysteines.
TEST_F(PlainIonsTest, TableLossOnlyFromParentsHoldingItsAtoms) {
  auto tables = std::make_shared<LoadedTables>(ctx.tables());
  tables->single_loss_labels["S-3"] = "-S3";
  tables->chemistry = Chemistry{};
  buildChemistry(*tables, tables->chemistry);
  ctx.loaded = tables;
  build("CCCK", 2);
  EXPECT_EQ(losses("-S3"), (std::map<std::string, std::set<int>>{{"b3-S3", {1}}, {"p-S3", {1, 2}}}));
  EXPECT_EQ(ctx.log, "");
}

}  // namespace
}  // namespace velmora
