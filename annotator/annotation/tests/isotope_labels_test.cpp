// The isotope post-pass over labelled peaks: the charge and table of each token's ion, the
// reference isotope, the upward walk with its stop at a missing isotope, the intensity-ratio
// test of the plain variant, and the glycopeptide variant's bookkeeping.
//
// The ions are given pure-carbon formulas so that their envelopes are worked out by hand:
// n carbons have k 13C atoms with probability C(n,k) 0.9893^(n-k) 0.0107^k, at mass
// 12 n + k (13.00335483507 - 12); the m/z at charge z is (mass - z 0.00055) / z.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "annotation/isotope_labels.h"
#include "chemistry/formula.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::labels;
using Labels = std::vector<std::string>;

// Envelope abundances (x 1e6, truncated) of 10 carbons: 898007, 97126, 4727, 136, 2.
constexpr int64_t kC10[] = {898007, 97126, 4727, 136, 2};

double carbonMz(int carbons, int isotope, int z) {
  return (12.0 * carbons + isotope * 1.00335483507 - z * 0.00055) / z;
}
// A peak x ppm away from an m/z.
double shifted(double mz, double ppm) { return mz * (1.0 + ppm * 1e-6); }

class IsotopeLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    r.charge = 2;
    r.abs_charge = 2;
    r.electron_mass_signed = ctx.electron_mass;
  }
  void ion(IonTable& table, const std::string& name, int z, const char* formula) {
    table[name][z] = IonEntry{parseFormula(formula, ctx.symbols), 0.0};
  }
  // Peaks as (m/z, intensity, labels already written).
  void peaks(const std::vector<std::tuple<double, int64_t, std::string>>& list) {
    std::vector<std::pair<double, int64_t>> plain;
    for (const auto& [mz, intensity, text] : list) plain.emplace_back(mz, intensity);
    testing::setPeaks(r, plain);
    for (size_t i = 0; i < list.size(); ++i) r.peaks[i].peak_annotation += std::get<2>(list[i]);
  }
  AnnotatorContext ctx;
  SpectrumRecord r;
};

TEST_F(IsotopeLabels, EnvelopeOfTheFixtureIon) {
  fillIsotopeEnvelope(ctx.isotope_calculator, parseFormula("C10", ctx.symbols), r.envelope);
  ASSERT_EQ(r.envelope.isotope_count, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(r.envelope.isotope_abundance[k], kC10[k]) << k;
    EXPECT_NEAR(r.envelope.isotope_mz[k], 120.0 + k * 1.00335483507, 1e-9) << k;
  }
}

TEST_F(IsotopeLabels, ChargeTwoIonFoundFromItsMonoisotopicPeak) {
  ion(r.ion_formula_table, "y2", 2, "C30");
  peaks({{shifted(carbonMz(30, 0, 2), 0.4), 1000, ",y2^2/0.4ppm"},
         {shifted(carbonMz(30, 1, 2), 0.8), 300, ""},
         {shifted(carbonMz(30, 2, 2), 1.1), 50, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",y2^2/0.4ppm", ",y2^2+i/0.8ppm", ",y2^2+2i/1.1ppm"}));
}

TEST_F(IsotopeLabels, IsotopeSpacingOfTheIonsOwnElements) {
  // Ten nitrogens: the first isotope is one 15N, 0.99703489445 above the monoisotopic mass
  // (15.00010889888 - 14.00307400443), well away from the 13C spacing of carbon ions.
  ion(r.ion_formula_table, "b5", 1, "N10");
  const double mono = 10 * 14.00307400443 - 0.00055;
  peaks({{mono, 100000, ",b5/0.0ppm"}, {shifted(mono + 0.99703489445, 0.4), 3650, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r)[1], ",b5+i/0.4ppm");
}

TEST_F(IsotopeLabels, MissingIsotopeEndsTheSearch) {
  ion(r.ion_formula_table, "b5", 1, "C10");
  // No peak at isotope 2: isotope 3 is not looked for although a fitting peak is there.
  peaks({{carbonMz(10, 0, 1), 100000, ",b5/0.0ppm"},
         {shifted(carbonMz(10, 1, 1), -0.3), 10800, ""},
         {shifted(carbonMz(10, 3, 1), 0.2), 15, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",b5/0.0ppm", ",b5+i/-0.3ppm", ""}));
}

TEST_F(IsotopeLabels, IsotopeLabelsAreNotSearchedAgain) {
  ion(r.ion_formula_table, "b5", 1, "C10");
  // Once isotope 1 carries b5+i, its own turn finds only an isotope token and adds nothing.
  peaks({{carbonMz(10, 0, 1), 100000, ",b5/0.0ppm"},
         {shifted(carbonMz(10, 1, 1), 0.3), 10800, ""},
         {shifted(carbonMz(10, 2, 1), 0.3), 526, ""},
         {shifted(carbonMz(10, 3, 1), 0.3), 15, ",b5+i/0.5ppm"}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",b5/0.0ppm", ",b5+i/0.3ppm", ",b5+2i/0.3ppm",
                               ",b5+i/0.5ppm,b5+3i/0.3ppm"}));
}

struct RatioCase {
  int64_t labelled;
  int64_t isotope;
  bool accepted;
};

void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.labelled << " / " << c.isotope; }

class IsotopeRatio : public IsotopeLabels, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(IsotopeRatio, ObservedRatioWithinTenfoldOfTheEnvelopes) {
  ion(r.ion_formula_table, "b5", 1, "C10");
  peaks({{carbonMz(10, 0, 1), GetParam().labelled, ",b5/0.0ppm"},
         {shifted(carbonMz(10, 1, 1), 0.3), GetParam().isotope, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r)[1], GetParam().accepted ? ",b5+i/0.3ppm" : "");
}

// The theoretical ratio is 898007 / 97126; the observed one is compared with it.
INSTANTIATE_TEST_SUITE_P(
    Limits, IsotopeRatio,
    ::testing::Values(RatioCase{10 * 898007, 97126, false},      // exactly 10 times
                      RatioCase{10 * 898007, 97127, true},       // just below 10
                      RatioCase{898007, 10 * 97126 - 1, true},   // just above a tenth
                      RatioCase{898007, 10 * 97126 + 1, false},  // just below a tenth
                      RatioCase{898007, 97126, true},
                      RatioCase{100, 0, false}));                // no intensity to compare

TEST_F(IsotopeLabels, RejectedPeakStillCountsAsFound) {
  ion(r.ion_formula_table, "b5", 1, "C10");
  // Isotope 1 is far too weak to be labelled, but the search goes on to isotope 2.
  peaks({{carbonMz(10, 0, 1), 100000, ",b5/0.0ppm"},
         {shifted(carbonMz(10, 1, 1), 0.3), 1, ""},
         {shifted(carbonMz(10, 2, 1), 0.3), 526, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",b5/0.0ppm", "", ",b5+2i/0.3ppm"}));
}

TEST_F(IsotopeLabels, LabelledPeakOnALaterIsotopeStartsThereAndUsesItsAbundance) {
  ion(r.ion_formula_table, "b5", 1, "C10");
  // The b5 label sits on isotope 1's m/z, so the search begins with isotope 2; the ratio is
  // taken against 97126 / 4727 (10000 / 1000 is within tenfold of it, but not of the
  // monoisotopic 898007 / 4727).
  peaks({{shifted(carbonMz(10, 1, 1), 0.1), 10000, ",b5/2.0ppm"},
         {shifted(carbonMz(10, 2, 1), 0.3), 1000, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",b5/2.0ppm", ",b5+2i/0.3ppm"}));
}

struct ChargeCase {
  const char* token;  // as written by a matcher, before the deviation
  int ion_charge;     // the charge the token names
  const char* label;  // the isotope label expected on isotope 1
};

void PrintTo(const ChargeCase& c, std::ostream* os) { *os << c.token; }

class TokenCharge : public IsotopeLabels, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(TokenCharge, ChargeOfTheToken) {
  const auto& c = GetParam();
  r.charge = 3;
  r.abs_charge = 3;
  const std::string name = std::string(c.token).substr(0, std::string(c.token).find('^'));
  ion(r.ion_formula_table, name, c.ion_charge, "C30");
  const int z = c.ion_charge;
  peaks({{carbonMz(30, 0, z), 1000, std::string(",") + c.token + "/2.1ppm"},
         {shifted(carbonMz(30, 1, z), 0.6), 320, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r)[1], c.label);
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenCharge,
                         ::testing::Values(ChargeCase{"p", 3, ",p+i/0.6ppm"},
                                           ChargeCase{"p^2", 2, ",p^2+i/0.6ppm"},
                                           ChargeCase{"b5", 1, ",b5+i/0.6ppm"},
                                           ChargeCase{"y3^3", 3, ",y3^3+i/0.6ppm"}));

TEST_F(IsotopeLabels, InternalAndLossTokensUseTheirTables) {
  ion(r.internal_formula_table, "AS", 1, "C10");
  ion(r.loss_ion_formula_table, "b5-H2O", 1, "C30");
  peaks({{carbonMz(10, 0, 1), 100000, ",Int/AS/0.1ppm"},
         {shifted(carbonMz(10, 1, 1), 0.3), 10800, ""},
         {carbonMz(30, 0, 1), 1000, ",b5-H2O/0.1ppm"},
         {shifted(carbonMz(30, 1, 1), -0.4), 320, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",Int/AS/0.1ppm", ",Int/AS+i/0.3ppm", ",b5-H2O/0.1ppm",
                               ",b5-H2O+i/-0.4ppm"}));
}

TEST_F(IsotopeLabels, TokensWithoutAFormulaAreSkipped) {
  ion(r.ion_formula_table, "b5-H2O", 1, "C10");  // a loss name, but not in the loss table
  ion(r.ion_formula_table, "b4", 1, "C10H-1");   // a negative count
  peaks({{carbonMz(10, 0, 1), 100000, ",b5-H2O/0.1ppm,b4/0.1ppm,b9/0.1ppm,TMT126/0.1ppm,p"},
         {shifted(carbonMz(10, 1, 1), 0.3), 10800, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r)[1], "");
}

TEST_F(IsotopeLabels, DaModeLabelsHaveNoUnit) {
  ctx.use_ppm = 0;
  ctx.tolerance = 0.01;
  ctx.tolerance_unit = "";
  ion(r.ion_formula_table, "b5", 1, "C10");
  peaks({{carbonMz(10, 0, 1), 100000, ",b5/0.0"},
         {carbonMz(10, 1, 1) - 0.004, 10800, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r)[1], ",b5+i/-0.0");
}

TEST_F(IsotopeLabels, NextIsotopeIsSearchedFromWhereTheLastWalkStopped) {
  // A wide Da window: the peak 0.5 above isotope 1 also lies within 0.6 of isotope 2, but
  // the walk for isotope 2 starts at the peak that ended the walk for isotope 1.
  ctx.use_ppm = 0;
  ctx.tolerance = 0.6;
  ctx.tolerance_unit = "";
  ion(r.ion_formula_table, "b5", 1, "C10");
  peaks({{carbonMz(10, 0, 1), 100000, ",b5/0.0"},
         {carbonMz(10, 1, 1) + 0.5, 2500, ""},  // a plausible ratio for isotope 1 and 2
         {carbonMz(10, 2, 1) + 0.7, 526, ""}});
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r), (Labels{",b5/0.0", ",b5+i/0.5", ""}));
}

// Two peaks carry the same ion label: the plain variant searches from both, the
// glycopeptide variant only from the first; the glycopeptide variant has no ratio test.
class IsotopeVariants : public IsotopeLabels {
 protected:
  void SetUp() override {
    IsotopeLabels::SetUp();
    ion(r.ion_formula_table, "b5", 1, "C10");
    peaks({{shifted(carbonMz(10, 0, 1), -2.0), 100000, ",b5/-2.0ppm"},
           {shifted(carbonMz(10, 0, 1), 2.0), 100000, ",b5/2.0ppm"},
           {shifted(carbonMz(10, 1, 1), 0.3), 100, ""}});  // 100x weaker than expected
  }
};

TEST_F(IsotopeVariants, PlainSearchesEveryTokenAndTestsTheRatio) {
  r.peaks[2].peak_intensity = 10800;
  labelIsotopePeaks(r, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(r)[2], ",b5+i/0.3ppm,b5+i/0.3ppm");
}

TEST_F(IsotopeVariants, GlycopeptideSearchesEachIonLabelOnceWithoutRatioTest) {
  labelIsotopePeaks(r, ctx, IonPath::kGlyco);
  EXPECT_EQ(labels(r)[2], ",b5+i/0.3ppm");
  EXPECT_EQ(r.isotope_labelled_ions, (std::set<std::string>{"b5"}));
}

TEST_F(IsotopeVariants, GlycopeptideSkipsIonsAlreadySearchedAndProposedTokens) {
  r.isotope_labelled_ions.insert("b5");
  r.peaks[1].peak_annotation = "\",b5+i?/2.0ppm";
  labelIsotopePeaks(r, ctx, IonPath::kGlyco);
  EXPECT_EQ(labels(r)[2], "");
}

TEST_F(IsotopeLabels, GlycopeptideLossNamesFallBackToTheIonTable) {
  ion(r.ion_formula_table, "Y1-H2O", 1, "C10");
  peaks({{carbonMz(10, 0, 1), 100000, ",Y1-H2O/0.1ppm"},
         {shifted(carbonMz(10, 1, 1), 0.3), 10800, ""}});
  SpectrumRecord plain = r;
  labelIsotopePeaks(plain, ctx, IonPath::kPlain);
  EXPECT_EQ(labels(plain)[1], "");
  labelIsotopePeaks(r, ctx, IonPath::kGlyco);
  EXPECT_EQ(labels(r)[1], ",Y1-H2O+i/0.3ppm");
}

}  // namespace
}  // namespace velmora
