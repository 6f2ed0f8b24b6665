// Oxonium, Y, b' and y' ions of glycopeptides, their codes and m/z, the N-glycan core rule,
// and the text rules for unit counts, the core and the names of Y ions.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "ions/glycan_fragments.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;

// Masses from the shipped element table: H 1.00782503223, C 12, N 14.00307400443,
// O 15.99491461957, electron 0.00055. Peptide AVNKTQPSVR (neutral, with water) 1098.61455600729,
// HexNAc C8H13NO5 203.07937252127, hexose C6H10O5 162.05282342015.
constexpr double kTolerance = 1e-6;

// Each test runs on a fresh fixture, so the context starts with only the shipped dictionaries
// loaded. Within one test the context persists from record to record, and what one record leaves
// in it is seen by the next.
class GlycanFragments : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }

  // Collects ion names by prefix; charge 0 stands for any charge, otherwise the name must have an
  // entry at that charge. The prefix is case-sensitive and includes the prime, so "Y" leaves out
  // the y' ions and "b'" leaves out the plain b ions.
  static Names namesStartingWith(const SpectrumRecord& r, const std::string& start,
                                 int charge = 0) {
    Names out;
    for (const auto& [name, charges] : r.ion_formula_table)
      if (name.rfind(start, 0) == 0 && (charge == 0 || charges.count(charge))) out.insert(name);
    return out;
  }
  // A name missing from the table gives an empty set rather than a failure, so comparing two
  // absent names would succeed.
  static std::set<int> chargesOf(const SpectrumRecord& r, const std::string& name) {
    std::set<int> out;
    auto it = r.ion_formula_table.find(name);
    if (it != r.ion_formula_table.end())
      for (const auto& [z, entry] : it->second) out.insert(z);
    return out;
  }
  AnnotatorContext ctx;
};

// Of the 17 parts of G2H5 only G, G2 and G2H to G2H5 stay on the peptide, giving Y1 to Y7. GH to
// GH5 fail the core rule, and parts without G give no Y ion at all, although H3 on its own passes
// passesNGlycanCore.
TEST_F(GlycanFragments, YIonsOfAnNGlycanFollowTheCoreRule) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  // The expected names hold only if the site is classed as an N-glycan, so the test stops here
  // otherwise.
  ASSERT_EQ(r.is_n_glycan, 1);
  const Names expected = {"Y0", "Y0+C4H6NO", "Y1", "Y2", "Y3", "Y4", "Y5", "Y6", "Y7"};
  EXPECT_EQ(namesStartingWith(r, "Y"), expected);
  for (const std::string& name : expected) EXPECT_EQ(chargesOf(r, name), (std::set<int>{1, 2}));
  // Y0 is the bare peptide: 1098.61455600729 + 1.00782503223 - 0.00055 = 1099.62183103952. At
  // charge 2 two hydrogens are added, two electrons removed and the sum halved.
  EXPECT_NEAR(testing::mzOf(r, "Y0", 1), 1099.62183103952, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "Y0", 2), 550.314553035875, kTolerance);
  // One HexNAc more than Y0: 1099.62183103952 + 203.07937252127.
  EXPECT_NEAR(testing::mzOf(r, "Y1", 1), 1302.70120356079, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "Y1", 2), 651.85423929651, kTolerance);
  // Y7 keeps the whole glycan: the precursor's m/z.
  EXPECT_NEAR(testing::mzOf(r, "Y7", 2), 1158.52598410752, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "p", 2), 1158.52598410752, kTolerance);
  EXPECT_EQ(testing::codeOfIon(r, "Y1", 2), 1);
  EXPECT_EQ(testing::codeOfIon(r, "Y0+C4H6NO", 2), 11);
}

// The same glycan on T, at 0-based position 4, escapes the core rule, so GH to GH5 survive under
// names in braces.
TEST_F(GlycanFragments, OGlycanKeepsSingleHexNAcParts) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/4,T,G:G2H5");
  ASSERT_EQ(r.is_n_glycan, 0);
  const Names y = namesStartingWith(r, "Y");
  for (const char* name : {"Y0+{GH}", "Y0+{GH2}", "Y0+{GH5}", "Y1", "Y7"})
    EXPECT_TRUE(y.count(name)) << name;
  // Y0 and Y0+C4H6NO, plus the 12 parts with one or two G and zero to five H: seven are named Y1
  // to Y7, five keep their composition in braces.
  EXPECT_EQ(y.size(), 14u);
}

// The glycan sits on residue 3 of 10, so b ions contain it from number 3 and y ions from number 10
// - 3 + 1 = 8. Both series end at 9, one short of the full peptide.
TEST_F(GlycanFragments, PrimedIonsExistWhereTheBackboneIonCarriesTheGlycan) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  Names b_primed, y_primed;
  for (int n = 3; n <= 9; ++n)
    for (const char* suffix : {"", "+C4H6NO", "+{G}", "+{G2}"})
      b_primed.insert("b'" + std::to_string(n) + suffix);
  for (int n = 8; n <= 9; ++n)
    for (const char* suffix : {"", "+C4H6NO", "+{G}", "+{G2}"})
      y_primed.insert("y'" + std::to_string(n) + suffix);
  EXPECT_EQ(namesStartingWith(r, "b'"), b_primed);
  EXPECT_EQ(namesStartingWith(r, "y'"), y_primed);
  // b3 exists at charge 1 only (no basic residue before K4); b'3 follows it.
  EXPECT_EQ(chargesOf(r, "b'3"), chargesOf(r, "b3"));
  // Pinned as a value too, because the comparison above would also hold if both ions were missing.
  EXPECT_EQ(chargesOf(r, "b'3"), (std::set<int>{1}));
  EXPECT_EQ(chargesOf(r, "b'4+{G2}"), (std::set<int>{1, 2}));
  EXPECT_EQ(chargesOf(r, "y'8"), (std::set<int>{1, 2}));
  // b'3 is AVN without any glycan. The next two values add 203.07937252127 for G and
  // 84.04493881738 for C4H6NO, both at charge 1.
  EXPECT_NEAR(testing::mzOf(r, "b'3", 1), 285.15573017283, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "b'3+{G}", 1), 488.2351026941, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "b'3+C4H6NO", 1), 369.20066899021, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "y'8", 2), 465.261789186265, kTolerance);
  // At charge 2 the C4H6NO remnant shifts the m/z by half its mass, 42.02246940869.
  EXPECT_NEAR(testing::mzOf(r, "y'8+C4H6NO", 2), 507.284258594955, kTolerance);
}

// The bare primed ions keep code 4 at the charges listed, while a remnant moves them to 14 or 104.
// Charge alone does not decide which: at charge 2, b'4+C4H6NO has 104 but y'8+C4H6NO still has 14.
TEST_F(GlycanFragments, CodesOfPrimedIons) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  struct Case {
    const char* name;
    int charge;
    int code;
  };
  const Case cases[] = {
      {"b'4", 1, 4},          {"b'4", 2, 4},           {"y'8", 2, 4},
      {"b'4+C4H6NO", 1, 14},  {"b'4+C4H6NO", 2, 104},  {"y'8+C4H6NO", 1, 14},
      {"y'8+C4H6NO", 2, 14},  {"b'4+{G}", 1, 14},      {"b'4+{G2}", 2, 104},
      {"y'9+{G}", 1, 14},     {"y'9+{G}", 2, 104},
  };
  for (const Case& c : cases)
    EXPECT_EQ(testing::codeOfIon(r, c.name, c.charge), c.code) << c.name << "^" << c.charge;
}

TEST_F(GlycanFragments, OneHexNAcGivesOnlyPlusG) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G1H3");
  EXPECT_TRUE(r.ion_formula_table.count("b'5+{G}"));
  EXPECT_TRUE(r.ion_formula_table.count("y'9+{G}"));
  // The prefix search also catches longer names that begin with the two-HexNAc remnant, at any
  // charge.
  EXPECT_TRUE(namesStartingWith(r, "b'5+{G2}").empty());
  EXPECT_TRUE(namesStartingWith(r, "y'9+{G2}").empty());
}

// {G} at charge 1 is the HexNAc mass plus a hydrogen less an electron: 203.07937252127 +
// 1.00727503223 = 204.0866475535. The code depends on both loss and charge: {G}-H2O keeps 12 at
// charge 2, whereas {G} and {G}-2H2O go to 1000.
TEST_F(GlycanFragments, OxoniumIonsAndTheirLosses) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G2H5");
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
    EXPECT_EQ(testing::codeOfIon(r, c.name, c.charge), c.code) << c.name << "^" << c.charge;
    if (c.mz != 0) {
      EXPECT_NEAR(testing::mzOf(r, c.name, c.charge), c.mz, kTolerance) << c.name;
    }
  }
  // Parts of three units or more lose no water; only HexNAc has the ring-fragment losses.
  for (const char* none : {"{G2H}-H2O", "{H3}-H2O", "{G2H5}-2H2O", "{H}-C2H4O2"})
    EXPECT_FALSE(r.ion_formula_table.count(none)) << none;
  // 17 parts, two water losses for each of G, G2, GH, H and H2, three ring fragments.
  EXPECT_EQ(namesStartingWith(r, "{").size(), 17u + 2 * 5 + 3);
}

// The S unit has a ring fragment of its own formula and does not share the C2H4O2 loss of HexNAc.
TEST_F(GlycanFragments, SialicAcidHasItsOwnRingFragment) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 3, "1/2,N,G:G2H5S1");
  EXPECT_EQ(testing::codeOfIon(r, "{S}-C2H9NO3", 1), 12);
  EXPECT_EQ(testing::codeOfIon(r, "{S}-C2H9NO3", 3), 1000);
  EXPECT_FALSE(r.ion_formula_table.count("{S}-C2H4O2"));
}

TEST_F(GlycanFragments, ChargeZeroGivesNoGlycanIons) {
  ::testing::internal::CaptureStdout();  // the glycan row without formula is reported
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 0, "1/2,N,G:G2H5");
  std::fflush(stdout);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(namesStartingWith(r, "{").empty());
  EXPECT_TRUE(namesStartingWith(r, "Y").empty());
  EXPECT_TRUE(namesStartingWith(r, "b'").empty());
}

// G2H7 is the largest composition here with a short label, Y9. The whole glycan G2H8 has none, so
// its ion is named Y0 plus the composition in braces.
TEST_F(GlycanFragments, YIonNameOutsideTheLabelTable) {
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", 2, "1/2,N,G:G2H8");
  const Names y = namesStartingWith(r, "Y", 2);
  for (const char* name : {"Y7", "Y8", "Y9", "Y0+{G2H8}"}) EXPECT_TRUE(y.count(name)) << name;
  EXPECT_FALSE(y.count("G2H8"));
}

TEST_F(GlycanFragments, NegativeChargeGlycopeptideWeighsItsGlycan) {
  // First a record of charge 0 with the same glycan: it leaves the glycan's placeholder row,
  // which must not make the later masses depend on it.
  ::testing::internal::CaptureStdout();
  // The returned record is dropped; the call matters for what it leaves in the shared context.
  testing::glycoRecord(ctx, "AVNKTQPSVR", 0, "1/2,N,G:G2H5");
  SpectrumRecord r = testing::glycoRecord(ctx, "AVNKTQPSVR", -2, "1/2,N,G:G2H5");
  std::fflush(stdout);
  // The charge-0 record reports its glycan; the record of charge -2 replaces the row quietly.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "G:G2H5has G: G:2\n");
  EXPECT_EQ(ctx.mod_formulas["G:G2H5"], "C46H76N2O35");
  // The table is keyed by absolute charge, so charge -2 is looked up as 2. Negative ions lose
  // hydrogens: the neutral glycopeptide 2315.03741815058 less 1.00727503223 gives this value.
  EXPECT_NEAR(testing::mzOf(r, "p", 1), 2314.03014311835, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "p", 2), 1156.51143404306, kTolerance);
  EXPECT_NEAR(testing::mzOf(r, "Y0", 1), 1097.60728097506, kTolerance);
  EXPECT_TRUE(r.ion_formula_table.count("Y7"));
  EXPECT_TRUE(r.ion_formula_table.count("{G}"));
}

// A letter counts as one unit unless a number follows it, as in G2H5F = 2 + 5 + 1 = 8. Braces add
// nothing, an empty text gives 0, and a lower-case letter adds one as well, so GSg is 3.
TEST(GlycanTexts, CountGlycanUnits) {
  const std::pair<const char*, int> cases[] = {
      {"G", 1}, {"G2H", 3}, {"G2H5F", 8}, {"GSg", 3}, {"{G2H}", 3}, {"H", 1}, {"", 0}, {"S2", 2},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(countGlycanUnits(text), count) << text;
}

// A single G may stand alone or with F only; two or more G admit hexose. Texts without G pass, so
// this check alone does not decide whether a part becomes a Y ion.
TEST(GlycanTexts, NGlycanCore) {
  const std::pair<const char*, bool> cases[] = {
      {"G", true},    {"GF", true},  {"G2", true}, {"G2H5", true}, {"H3", true},
      {"GH", false},  {"GH5", false}, {"GFS", false}, {"G3H", true},
  };
  for (const auto& [text, passes] : cases) EXPECT_EQ(passesNGlycanCore(text), passes) << text;
}

// The label number is the sum of G and H, with F or S appended: G2H5F becomes Y7F. A composition
// without a label comes back unchanged, which is how callers can tell it apart.
TEST(GlycanTexts, YLabels) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  const std::pair<const char*, const char*> cases[] = {
      {"G", "Y1"},       {"G2H", "Y3"},  {"G2H7", "Y9"}, {"G2H5F", "Y7F"}, {"G2F", "Y2F"},
      {"G2H8", "G2H8"},  {"H3", "H3"},   {"GH", "GH"},   {"G2HS", "Y3S"},  {"G3H", "G3H"},
  };
  for (const auto& [text, label] : cases) EXPECT_EQ(glycanYLabel(text, ctx), label) << text;
}

}  // namespace
}  // namespace velmora
