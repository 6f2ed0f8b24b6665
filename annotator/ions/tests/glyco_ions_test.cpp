// The ions of glycopeptides: the sub-compositions of the glycan, oxonium, Y, b' and y' ions
// with their codes and m/z, the N-glycan core rule, the water and ammonia losses (which parents
// lose what, the codes of single losses, the conditional double losses), the modification and
// label losses, and the text rules for unit counts, the core and the names of Y ions.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/glyco_chemistry.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;
using testing::codeOfIon;
using testing::hasIon;
using testing::mzOf;

// Masses from the shipped element table: H 1.00782503223, C 12, N 14.00307400443,
// O 15.99491461957, electron 0.00055. Peptide AVNKTQPSVR (neutral, with water) 1098.61455600729,
// HexNAc C8H13NO5 203.07937252127, hexose C6H10O5 162.05282342015.
constexpr double kTolerance = 1e-6;
constexpr double kWater = 18.01056468403;           // H2O
constexpr double kPhosphoricAcid = 97.97689557339;  // H3PO4
constexpr double kTmt = 229.162932;                 // the pseudo-element Zy

// An ion expected at a charge under an ion-type code.
struct IonCase {
  const char* name;
  int charge;
  int code;
};

class GlycoIonsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }
  void build(const std::string& sequence, int charge, const std::string& mods) {
    r = testing::glycoRecord(ctx, g, sequence, charge, mods);
  }
  Names stems(const std::string& start, int charge = 0) const {
    return testing::stemsStartingWith(g, start, charge);
  }
  std::set<int> charges(const std::string& name) const { return testing::chargesOf(g, name); }
  void expectCodes(std::initializer_list<IonCase> cases) const {
    for (const IonCase& c : cases) {
      EXPECT_TRUE(hasIon(g, c.name, c.charge)) << c.name << "^" << c.charge;
      EXPECT_EQ(codeOfIon(g, c.name, c.charge), c.code) << c.name << "^" << c.charge;
    }
  }
  void expectAbsent(std::initializer_list<const char*> names) const {
    for (const char* name : names) EXPECT_LT(testing::nameNamed(g, name), 0) << name;
  }
  AnnotatorContext ctx;
  GlycoIons g;
  SpectrumRecord r;
};

TEST_F(GlycoIonsTest, SubCompositionsOfG2H5) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  Names texts;
  for (uint32_t p = 0; p < g.parts.size(); ++p) texts.emplace(g.partText(p));
  EXPECT_EQ(g.parts.size(), 17u);  // 3 x 6 - 1
  const Names expected = {"G",  "G2", "GH", "GH2", "GH3", "GH4", "GH5", "G2H", "G2H2",
                          "G2H3", "G2H4", "G2H5", "H", "H2", "H3", "H4", "H5"};
  EXPECT_EQ(texts, expected);
  // Formula of a part: GH2 = C8H13NO5 + 2 x C6H10O5.
  for (const GlycanPart& part : g.parts)
    if (g.text(part.text_at, part.text_size) == "GH2") {
      EXPECT_NEAR(compositionMass(part.formula, ctx.tables().symbols), 527.18501936157, 1e-9);
    }
}

TEST_F(GlycoIonsTest, UnitOrderOfSubCompositionTexts) {
  build("AVNKTQPSVR", 2, "1/4,T,G:S1F1H1G1");
  Names texts;
  for (uint32_t p = 0; p < g.parts.size(); ++p) texts.emplace(g.partText(p));
  EXPECT_EQ(texts.size(), 15u);
  for (const char* text : {"GHFS", "GF", "FS", "HS", "S"}) EXPECT_TRUE(texts.count(text)) << text;
  // Parts that may stay on a Y ion: HexNAc alone, with fucose, or with hexose.
  const Names y = stems("Y");
  EXPECT_TRUE(y.count("Y1F"));
  EXPECT_FALSE(y.count("Y0+{GS}"));
}

TEST_F(GlycoIonsTest, YIonsOfAnNGlycanFollowTheCoreRule) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  ASSERT_EQ(r.is_n_glycan, 1);
  const Names expected = {"Y0", "Y0+C4H6NO", "Y1", "Y2", "Y3", "Y4", "Y5", "Y6", "Y7"};
  EXPECT_EQ(stems("Y"), expected);
  for (const std::string& name : expected) EXPECT_EQ(charges(name), (std::set<int>{1, 2}));
  EXPECT_NEAR(mzOf(g, "Y0", 1), 1099.62183103952, kTolerance);
  EXPECT_NEAR(mzOf(g, "Y0", 2), 550.314553035875, kTolerance);
  EXPECT_NEAR(mzOf(g, "Y1", 1), 1302.70120356079, kTolerance);
  EXPECT_NEAR(mzOf(g, "Y1", 2), 651.85423929651, kTolerance);
  // Y7 keeps the whole glycan: the precursor's m/z.
  EXPECT_NEAR(mzOf(g, "Y7", 2), 1158.52598410752, kTolerance);
  EXPECT_NEAR(mzOf(g, "p", 2), 1158.52598410752, kTolerance);
  expectCodes({{"Y1", 2, 1}, {"Y0+C4H6NO", 2, 11}});
}

TEST_F(GlycoIonsTest, OGlycanKeepsSingleHexNAcParts) {
  build("AVNKTQPSVR", 2, "1/4,T,G:G2H5");
  ASSERT_EQ(r.is_n_glycan, 0);
  const Names y = stems("Y");
  for (const char* name : {"Y0+{GH}", "Y0+{GH2}", "Y0+{GH5}", "Y1", "Y7"})
    EXPECT_TRUE(y.count(name)) << name;
  EXPECT_EQ(y.size(), 14u);  // Y0, Y0+C4H6NO and the 12 parts holding HexNAc
}

TEST_F(GlycoIonsTest, PrimedIonsExistWhereTheBackboneIonCarriesTheGlycan) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  Names b_primed, y_primed;
  for (int n = 3; n <= 9; ++n)
    for (const char* suffix : {"", "+C4H6NO", "+{G}", "+{G2}"})
      b_primed.insert("b'" + std::to_string(n) + suffix);
  for (int n = 8; n <= 9; ++n)
    for (const char* suffix : {"", "+C4H6NO", "+{G}", "+{G2}"})
      y_primed.insert("y'" + std::to_string(n) + suffix);
  EXPECT_EQ(stems("b'"), b_primed);
  EXPECT_EQ(stems("y'"), y_primed);
  // b3 exists at charge 1 only (no basic residue before K4); b'3 follows it.
  EXPECT_EQ(charges("b'3"), charges("b3"));
  EXPECT_EQ(charges("b'3"), (std::set<int>{1}));
  EXPECT_EQ(charges("b'4+{G2}"), (std::set<int>{1, 2}));
  EXPECT_EQ(charges("y'8"), (std::set<int>{1, 2}));
  EXPECT_NEAR(mzOf(g, "b'3", 1), 285.15573017283, kTolerance);
  EXPECT_NEAR(mzOf(g, "b'3+{G}", 1), 488.2351026941, kTolerance);
  EXPECT_NEAR(mzOf(g, "b'3+C4H6NO", 1), 369.20066899021, kTolerance);
  EXPECT_NEAR(mzOf(g, "y'8", 2), 465.261789186265, kTolerance);
  EXPECT_NEAR(mzOf(g, "y'8+C4H6NO", 2), 507.284258594955, kTolerance);
}

TEST_F(GlycoIonsTest, CodesOfPrimedIons) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  expectCodes({
      {"b'4", 1, 4},          {"b'4", 2, 4},           {"y'8", 2, 4},
      {"b'4+C4H6NO", 1, 14},  {"b'4+C4H6NO", 2, 104},  {"y'8+C4H6NO", 1, 14},
      {"y'8+C4H6NO", 2, 14},  {"b'4+{G}", 1, 14},      {"b'4+{G2}", 2, 104},
      {"y'9+{G}", 1, 14},     {"y'9+{G}", 2, 104},
  });
}

TEST_F(GlycoIonsTest, OneHexNAcGivesOnlyPlusG) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G1H3");
  EXPECT_TRUE(hasIon(g, "b'5+{G}", 1));
  EXPECT_TRUE(hasIon(g, "y'9+{G}", 1));
  EXPECT_TRUE(stems("b'5+{G2}").empty());
  EXPECT_TRUE(stems("y'9+{G2}").empty());
}

TEST_F(GlycoIonsTest, OxoniumIonsAndTheirLosses) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  struct Case {
    const char* name;
    int charge;
    int code;
    double mz;  // 0: not checked
  };
  const Case cases[] = {
      {"{G}", 1, 2, 204.0866475535},         {"{G}", 2, 1000, 102.546961292865},
      {"{G}-H2O", 1, 12, 186.07608286947},   {"{G}-H2O", 2, 12, 0},
      {"{G}-2H2O", 1, 102, 0},               {"{G}-2H2O", 2, 1000, 0},
      {"{G}-C2H4O2", 1, 12, 144.06551818544}, {"{G}-C2H6O3", 2, 1000, 0},
      {"{G}-CH6O3", 1, 12, 0},               {"{G2H}", 1, 2, 569.21884349492},
      {"{H}", 1, 2, 163.06009845238},        {"{H2}-H2O", 1, 12, 0},
      {"{GH}-2H2O", 1, 102, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeOfIon(g, c.name, c.charge), c.code) << c.name << "^" << c.charge;
    if (c.mz != 0) {
      EXPECT_NEAR(mzOf(g, c.name, c.charge), c.mz, kTolerance) << c.name;
    }
  }
  // Parts of three units or more lose no water; only HexNAc has the ring-fragment losses.
  expectAbsent({"{G2H}-H2O", "{H3}-H2O", "{G2H5}-2H2O", "{H}-C2H4O2"});
  // 17 parts, two water losses for each of G, G2, GH, H and H2, three ring fragments.
  EXPECT_EQ(stems("{").size(), 17u + 2 * 5 + 3);
}

TEST_F(GlycoIonsTest, ImmoniumAndDiagnosticIonsAreSinglyChargedUnderTheImmoniumCode) {
  build("AVNKTQPSVR", 3, "1/2,N,G:G2H5");
  expectCodes({{"IPA", 1, glyco_code::kImmonium}, {"C11H5NO", 1, glyco_code::kImmonium},
               {"C7H5O2", 1, glyco_code::kImmonium}, {"C8H7O3", 1, glyco_code::kImmonium},
               {"C9H10NO4", 1, glyco_code::kImmonium}, {"C9H11O6", 1, glyco_code::kImmonium},
               {"C9H7O4", 1, glyco_code::kImmonium}});
  EXPECT_EQ(charges("C9H10NO4"), (std::set<int>{1}));
  // C9H10NO4: 9 x 12 + 10 x 1.00782503223 + 14.00307400443 + 4 x 15.99491461957 - 0.00055
  EXPECT_NEAR(mzOf(g, "C9H10NO4", 1), 196.060432805, 1e-9);
}

TEST_F(GlycoIonsTest, SialicAcidHasItsOwnRingFragment) {
  build("AVNKTQPSVR", 3, "1/2,N,G:G2H5S1");
  expectCodes({{"{S}-C2H9NO3", 1, 12}, {"{S}-C2H9NO3", 3, 1000}});
  expectAbsent({"{S}-C2H4O2"});
}

TEST_F(GlycoIonsTest, ChargeZeroGivesNoGlycanIons) {
  build("AVNKTQPSVR", 0, "1/2,N,G:G2H5");
  EXPECT_TRUE(stems("{").empty());
  EXPECT_TRUE(stems("Y").empty());
  EXPECT_TRUE(stems("b'").empty());
}

TEST_F(GlycoIonsTest, YIonNameOutsideTheLabelTable) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H8");
  const Names y = stems("Y", 2);
  for (const char* name : {"Y7", "Y8", "Y9", "Y0+{G2H8}"}) EXPECT_TRUE(y.count(name)) << name;
  EXPECT_FALSE(y.count("G2H8"));
}

TEST_F(GlycoIonsTest, NegativeChargeGlycopeptideWeighsItsGlycan) {
  // First a record of charge 0 with the same glycan: it leaves the glycan's placeholder row,
  // which must not make the later masses depend on it.
  build("AVNKTQPSVR", 0, "1/2,N,G:G2H5");
  build("AVNKTQPSVR", -2, "1/2,N,G:G2H5");
  // The charge-0 record reports its glycan; the record of charge -2 replaces the row quietly.
  EXPECT_EQ(ctx.console_text, "G:G2H5has G: G:2\n");
  ASSERT_EQ(r.glycan_rows.size(), 1u);
  EXPECT_EQ(r.glycan_rows[0].name, "G:G2H5");
  EXPECT_EQ(r.glycan_rows[0].formula, "C46H76N2O35");
  EXPECT_NEAR(mzOf(g, "p", 1), 2314.03014311835, kTolerance);
  EXPECT_NEAR(mzOf(g, "p", 2), 1156.51143404306, kTolerance);
  EXPECT_NEAR(mzOf(g, "Y0", 1), 1097.60728097506, kTolerance);
  EXPECT_TRUE(hasIon(g, "Y7", 1));
  EXPECT_TRUE(hasIon(g, "{G}", 1));
}

TEST_F(GlycoIonsTest, SingleLossesAndTheirCodes) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  expectCodes({
      {"p-H2O", 2, 10},     {"p-NH3", 1, 10},       {"Y1-H2O", 2, 11},   {"Y0-NH3", 1, 11},
      {"b5-H2O", 1, 13},    {"y3-NH3", 2, 13},      {"b'4-H2O", 2, 14},  {"y'8-NH3", 1, 14},
      {"a4-H2O", 1, 16},    {"{G}-NH3", 1, 12},     {"{G}-NH3", 2, 12},  {"{GH}-NH3", 1, 12},
  });
  EXPECT_NEAR(mzOf(g, "b5-H2O", 1), mzOf(g, "b5", 1) - kWater, 1e-9);
  EXPECT_NEAR(mzOf(g, "y3-H2O", 2), mzOf(g, "y3", 2) - kWater / 2, 1e-9);
  // Single losses are parents of no other ion.
  for (const char* name : {"b5-H2O", "{G}-NH3", "p-H2O", "Y1-NH3"})
    EXPECT_FALSE(testing::isParent(g, name)) << name;
}

TEST_F(GlycoIonsTest, ParentsThatLoseNothing) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  expectAbsent({
      "{G}-H2O-H2O",        // an oxonium ion loses water only as made with it
      "{H}-NH3",            // no nitrogen
      "{G2H}-NH3",          // three units
      "IKA-H2O",            // immonium ion
      "C7H5O2-H2O",         // diagnostic ion named by its formula
      "Y0+C4H6NO-H2O",      // names with "+" get no single loss
      "b'4+{G}-NH3",
      "b5-H2O-H2O",         // losses never stack
      "b5-2NH3",            // no double ammonia loss for glycopeptides
      "{G}-H2O+CO",         // oxonium ions get only the water-ammonia double loss
  });
}

TEST_F(GlycoIonsTest, DoubleLossesAreConditional) {
  build("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  for (const char* name : {"b5-H2O+CO", "b5-2H2O", "b5-H2O-NH3", "p-2H2O", "Y1-H2O-NH3",
                           "Y0+C4H6NO-H2O+CO", "b'4+{G}-2H2O", "{G}-H2O-NH3"}) {
    EXPECT_EQ(codeOfIon(g, name, 1), 2000) << name;
    EXPECT_FALSE(testing::isParent(g, name)) << name;
  }
  EXPECT_NEAR(mzOf(g, "p", 2) - 2 * kWater / 2, mzOf(g, "p-2H2O", 2), 1e-9);
}

TEST_F(GlycoIonsTest, PhosphateLossesOfGlycopeptideIons) {
  // Glycan on N3, phosphate on S6 of AVNKTSPSVR.
  build("AVNKTSPSVR", 2, "2/2,N,G:G2H5/5,S,Phospho");
  expectCodes({
      {"p-H3PO4", 2, 100},   {"Y1-H3PO4", 1, 101},  {"Y0-H3PO4", 2, 101},
      {"y5-H3PO4", 1, 103},  {"b6-H3PO4", 2, 103},  {"b'6-H3PO4", 1, 104},
      {"y'8-H3PO4", 2, 104}, {"y'8+{G}-H3PO4", 2, 104}, {"Y0+C4H6NO-H3PO4", 1, 101},
  });
  expectAbsent({"y4-H3PO4", "b5-H3PO4", "b'5-H3PO4", "p-2H3PO4", "{G}-H3PO4", "a6-H3PO4",
                "IKA-H3PO4"});
  EXPECT_FALSE(testing::isParent(g, "p-H3PO4"));  // general losses are never parents
  EXPECT_NEAR(mzOf(g, "Y1-H3PO4", 2), mzOf(g, "Y1", 2) - kPhosphoricAcid / 2, 1e-9);
  EXPECT_EQ(ctx.log.find("Unknown ion"), std::string::npos);
}

TEST_F(GlycoIonsTest, ModificationSitesOfAGlycopeptideAsThePlainPathReadsThem) {
  // Items given out of order: CAM on C2, the glycan on N3, phosphate on S6, oxidised M8.
  build("ACNKTSPMVR", 2, "4/7,M,Oxidation/5,S,Phospho/2,N,G:G2H5/1,C,CAM");
  // Listed by position (the notations' order), the names as written.
  std::vector<std::pair<int, std::string>> items;
  for (const ModificationItem& item : g.mods.items) items.emplace_back(item.position, std::string(item.name));
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{
                       {1, "CAM"}, {2, "G:G2H5"}, {5, "Phospho"}, {7, "Oxidation"}}));
  EXPECT_EQ(g.mods.marked, "AcnKTsPmVR");
  for (const char* name : {"ICCAM", "IMC"}) EXPECT_TRUE(hasIon(g, name, 1)) << name;
  // The phosphate is inside b6 and longer, y5 and longer: so are its losses.
  ASSERT_EQ(g.mods.siteCount("Phospho"), 1);
  const TrackedSites& phospho = *g.mods.find("Phospho");
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(phospho.within(false, n), n >= 6 ? 1 : 0) << n;
    EXPECT_EQ(phospho.within(true, n), n >= 5 ? 1 : 0) << n;
  }
  expectCodes({{"b6-H3PO4", 1, 103}, {"y5-H3PO4", 1, 103}, {"p-H3PO4", 2, 100}});
  expectAbsent({"b5-H3PO4", "y4-H3PO4"});
  // An item outside the peptide is refused and left out, as on the plain path.
  build("ACNKTSPMVR", 2, "2/2,N,G:G2H5/12,S,Phospho");
  EXPECT_NE(ctx.log.find("mod 12,S,Phospho names a position outside ACNKTSPMVR."), std::string::npos);
}

TEST_F(GlycoIonsTest, ModificationLossesOnlyInPpmMode) {
  ctx.tolerance.ppm = false;
  build("AVNKTSPSVR", 2, "2/2,N,G:G2H5/5,S,Phospho");
  expectAbsent({"p-H3PO4", "Y1-H3PO4", "b6-H3PO4"});
  EXPECT_TRUE(hasIon(g, "p-H2O", 2));
}

TEST_F(GlycoIonsTest, LabelLossesChainWhileLabelsRemain) {
  // TMT on the N-terminus and on K4.
  build("AVNKTQPSVR", 2, "3/0,A,TMT/2,N,G:G2H5/3,K,TMT");
  expectCodes({
      {"p-TMT", 1, 0},        {"p-TMT", 2, 10},      {"p-TMT-TMT", 1, 10},
      {"p-TMT-TMT", 2, 100},  {"Y1-TMT", 1, 1},      {"Y1-TMT", 2, 11},
      {"Y1-TMT-TMT", 2, 101}, {"Y0+C4H6NO-TMT", 1, 1},
  });
  expectAbsent({"p-TMT-TMT-TMT", "b5-TMT"});  // only two labels to lose
  EXPECT_NEAR(mzOf(g, "p-TMT-TMT", 2), mzOf(g, "p", 2) - kTmt, 1e-9);
  // Label losses are parents of the double losses.
  EXPECT_EQ(codeOfIon(g, "p-TMT-2H2O", 2), 2000);
}

TEST(GlycanTexts, CountGlycanUnits) {
  const std::pair<const char*, int> cases[] = {
      {"G", 1}, {"G2H", 3}, {"G2H5F", 8}, {"GSg", 3}, {"{G2H}", 3}, {"H", 1}, {"", 0}, {"S2", 2},
      // Each code at its first place only, "S" and "P" also inside "Sg", "So" and "Po".
      {"SgS", 2}, {"S2Sg3", 5}, {"Sg2So", 4}, {"Po2P", 3}, {"NaN", 1}, {"GG5", 1}, {"H12", 12},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(countGlycanUnits(text), count) << text;
}

TEST(GlycanTexts, NGlycanCore) {
  const std::pair<const char*, bool> cases[] = {
      {"G", true},    {"GF", true},  {"G2", true}, {"G2H5", true}, {"H3", true},
      {"GH", false},  {"GH5", false}, {"GFS", false}, {"G3H", true},
  };
  for (const auto& [text, passes] : cases) EXPECT_EQ(passesNGlycanCore(text), passes) << text;
}

TEST(GlycanTexts, YIonNames) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  const std::pair<const char*, const char*> cases[] = {
      {"G", "Y1"},             {"G2H", "Y3"},      {"G2H7", "Y9"},      {"G2H5F", "Y7F"},
      {"G2F", "Y2F"},          {"G2H8", "Y0+{G2H8}"}, {"H3", "Y0+{H3}"}, {"GH", "Y0+{GH}"},
      {"G2HS", "Y3S"},         {"G3H", "Y0+{G3H}"},
  };
  for (const auto& [text, name] : cases) {
    std::string out;
    appendYIonName(out, ctx.tables().glyco_chemistry, text);
    EXPECT_EQ(out, name) << text;
  }
}

}  // namespace
}  // namespace velmora
