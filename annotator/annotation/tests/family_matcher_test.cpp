// The glycopeptide matcher: one peak per label by smallest error (ppm), isotope confirmation of
// multiply charged ions, labels from isotope peaks alone, the intensity floor of the register,
// the acceptance of loss ions, and the isotope-group choice of Da mode.

#include <gtest/gtest.h>

#include <vector>

#include "annotation/family_matcher.h"
#include "ions/ion_entry.h"
#include "ions/observed_register.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Labels = std::vector<std::string>;

class FamilyMatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    r.sequence = "PEPTIDEK";
    r.charge = 3;
    prepareCharge(r, ctx);
  }
  void daMode(double tolerance) {
    ctx.use_ppm = 0;
    ctx.tolerance = tolerance;
    ctx.tolerance_unit = "";
  }
  // Enters an ion of the neutral formula at charge z; returns its m/z.
  double ion(int code, const std::string& name, int z, const std::string& neutral) {
    const Composition formula = compositionOf(ctx, neutral) + chargeHydrogens(ctx, r, z);
    const double mz = (compositionMass(formula, ctx.symbols) - z * r.electron_mass_signed) / z;
    enterIon(r, code, name, z, formula, mz);
    return mz;
  }
  // m/z of isotope peak i of an entered ion.
  double isotope(const std::string& name, int z, int i) {
    IsotopeEnvelope envelope;
    fillIsotopeEnvelope(ctx.isotope_calculator, r.ion_formula_table.at(name).at(z).formula,
                        envelope);
    EXPECT_GT(envelope.isotope_count, i);
    return (envelope.isotope_mz[i] - z * r.electron_mass_signed) / z;
  }
  static double ppm(double mz, double offset) { return mz * (1 + offset * 1e-6); }
  void peaks(const std::vector<std::pair<double, int64_t>>& list, int64_t floor = 0) {
    testing::placePeaks(r, list);
    resetObservedIons(r);
    r.intensity_floor = floor;
  }
  AnnotatorContext ctx;
  SpectrumRecord r;
};

constexpr const char* kY1 = "C50H80N12O20";  // a Y-ion sized formula

TEST_F(FamilyMatcher, PpmKeepsThePeakWithTheSmallestError) {
  const double t = ion(1, "Y1", 1, kY1);
  peaks({{ppm(t, 5), 100}, {ppm(t, -3), 100}, {ppm(t, 19.9), 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ",Y1/-3.0ppm", ""}));
}

TEST_F(FamilyMatcher, PpmTieGoesToTheLowerPeak) {
  const double t = ion(1, "Y1", 1, kY1);
  peaks({{100.0, 5}, {ppm(t, 3), 100}, {ppm(t, -3), 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ",Y1/3.0ppm", ""}));
}

TEST_F(FamilyMatcher, ToleranceBoundary) {
  const double t = ion(1, "Y1", 1, kY1);
  peaks({{ppm(t, -20.1), 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{""}));
}

TEST_F(FamilyMatcher, DoublyChargedIonNeedsAnIsotopePeak) {
  const double t = ion(1, "Y1", 2, kY1);
  peaks({{ppm(t, 1), 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{""}));
  EXPECT_TRUE(r.observed_names.empty());

  const double i1 = isotope("Y1", 2, 1);
  peaks({{ppm(t, 1), 100}, {ppm(i1, -2), 60}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{",Y1^2/1.0ppm", ",Y1^2+i/-2.0ppm"}));
  EXPECT_TRUE(r.observed_names.count("Y1"));
  EXPECT_TRUE(r.isotope_labelled_ions.count("Y1^2"));
}

// Double and modification losses are entered only among the loss ions; their isotope peaks are
// still found from the loss table, so a doubly charged one can be confirmed.
TEST_F(FamilyMatcher, DoublyChargedLossIonIsConfirmedFromTheLossTable) {
  const double t = ion(2000, "Y1-H2O-NH3", 2, kY1);
  const IonEntry entry = r.ion_formula_table.at("Y1-H2O-NH3").at(2);
  const double i1 = isotope("Y1-H2O-NH3", 2, 1);
  r.ion_formula_table.erase("Y1-H2O-NH3");
  r.loss_ion_formula_table["Y1-H2O-NH3"][2] = entry;
  peaks({{ppm(t, 1), 100}, {ppm(i1, -2), 60}});
  r.observed_names["Y1-H2O"] = 1;  // its single loss was seen
  matchIonFamily(r, ctx, 2000);
  EXPECT_EQ(testing::peakLabels(r), (Labels{",Y1-H2O-NH3^2/1.0ppm", ",Y1-H2O-NH3^2+i/-2.0ppm"}));
}

TEST_F(FamilyMatcher, IsotopePeaksAloneLabelTheIon) {
  // Charge 2 without a monoisotopic peak: two isotope peaks are needed.
  ion(1, "Y1", 2, kY1);
  const double i1 = isotope("Y1", 2, 1), i2 = isotope("Y1", 2, 2);
  peaks({{300.0, 10}, {ppm(i1, 1), 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ""}));
  peaks({{300.0, 10}, {ppm(i1, 1), 100}, {ppm(i2, 2), 50}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ",Y1^2+i/1.0ppm", ",Y1^2+2i/2.0ppm"}));
}

TEST_F(FamilyMatcher, OneIsotopePeakIsEnoughAtChargeOne) {
  ion(1, "Y1", 1, kY1);
  peaks({{ppm(isotope("Y1", 1, 1), -1), 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{",Y1+i/-1.0ppm"}));
}

TEST_F(FamilyMatcher, WeakPeaksLabelButDoNotRegister) {
  const double t = ion(1, "Y1", 1, kY1);
  ion(11, "Y1-H2O", 1, "C50H78N12O19");
  const double w = r.ion_formula_table.at("Y1-H2O").at(1).mz;
  peaks({{ppm(w, 0), 500}, {ppm(t, 0), 10}}, 10);
  matchIonFamily(r, ctx, 1);
  matchIonFamily(r, ctx, 11);
  // Y1 is labelled, but at the floor it is not taken as seen, so its water loss is not matched.
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ",Y1/0.0ppm"}));
  EXPECT_TRUE(r.observed_names.empty());

  peaks({{ppm(w, 0), 500}, {ppm(t, 0), 11}}, 10);
  matchIonFamily(r, ctx, 1);
  matchIonFamily(r, ctx, 11);
  EXPECT_EQ(testing::peakLabels(r), (Labels{",Y1-H2O/0.0ppm", ",Y1/0.0ppm"}));
}

TEST_F(FamilyMatcher, DaModeLabelsWithoutUnit) {
  daMode(0.4);
  const double t = ion(3, "b5", 1, "C20H30N5O8");
  peaks({{t - 0.06, 100}});
  matchIonFamily(r, ctx, 3);
  EXPECT_EQ(testing::peakLabels(r), (Labels{",b5/-0.1"}));
}

TEST_F(FamilyMatcher, DaModeMatchesOnlyPrecursorAndYIonsAboveChargeOne) {
  daMode(0.4);
  const double b = ion(3, "b5", 2, "C20H30N5O8");
  const double bi = isotope("b5", 2, 1);
  peaks({{b, 100}, {bi, 60}});
  matchIonFamily(r, ctx, 3);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ""}));
}

TEST_F(FamilyMatcher, DaModeChoosesTheBestSpacedIsotopeGroup) {
  daMode(0.4);
  const double t = ion(1, "Y1", 2, kY1);
  const double i1 = isotope("Y1", 2, 1);
  // Two monoisotopic candidates; the isotope peak lies 1/2 above the second one.
  peaks({{t - 0.3, 100}, {t + 0.08, 100}, {i1 + 0.08, 70}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ",Y1^2/0.1", ",Y1^2+i/0.1"}));
}

TEST_F(FamilyMatcher, DaModeIsotopeOnlyLabels) {
  daMode(0.4);
  ion(1, "Y1", 2, kY1);
  const double i1 = isotope("Y1", 2, 1), i2 = isotope("Y1", 2, 2);
  // Two isotope peaks without their monoisotopic peak are committed.
  peaks({{100.0, 5}, {i1, 100}, {i2, 60}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ",Y1^2+i/0.0", ",Y1^2+2i/0.0"}));
  // A single isotope peak that is not the record's first peak is not.
  peaks({{100.0, 5}, {i1, 100}});
  matchIonFamily(r, ctx, 1);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", ""}));
  // Loss codes get no isotope-only labels in Da mode.
  ion(11, "Y1-NH3", 2, "C50H77N11O20");
  const double l1 = isotope("Y1-NH3", 2, 1), l2 = isotope("Y1-NH3", 2, 2);
  peaks({{100.0, 5}, {l1, 100}, {l2, 60}});
  r.observed_names["Y1"] = 1;
  matchIonFamily(r, ctx, 11);
  EXPECT_EQ(testing::peakLabels(r), (Labels{"", "", ""}));
}

TEST_F(FamilyMatcher, ChooseIsotopeGroupKeepsOnePeakPerIsotope) {
  // Group 20: monoisotopic at 500.0, isotope 1 candidates at 500.52 and 500.49 (z = 2).
  r.monoisotopic_found = 1;
  r.isotope_spacing = 0.5;
  r.candidate_mz = {{20, 500.0}, {21, 500.52}, {22, 500.49}, {30, 510.0}};
  r.candidate_groups[20][0][20] = 10;
  r.candidate_groups[20][1][21] = 5;
  r.candidate_groups[20][1][22] = 5;
  r.candidate_groups[30][0][30] = 10;  // no isotope peak: no score
  EXPECT_EQ(chooseIsotopeGroup(r), 20);
  EXPECT_EQ(r.kept_peaks, (std::map<int, int32_t>{{20, 1}, {22, 1}}));
  EXPECT_FALSE(r.candidate_mz.count(21));
}

TEST_F(FamilyMatcher, ChooseIsotopeGroupWithoutScoreTakesTheLastCandidate) {
  r.monoisotopic_found = 1;
  r.isotope_spacing = 1.0;
  r.candidate_mz = {{20, 500.0}, {25, 500.1}};
  r.candidate_groups[20][0][20] = 10;
  r.candidate_groups[25][0][25] = 10;
  EXPECT_EQ(chooseIsotopeGroup(r), 25);
  EXPECT_EQ(r.kept_peaks, (std::map<int, int32_t>{{25, 1}}));
}

TEST_F(FamilyMatcher, ResetCandidatesEmptiesTheIonState) {
  r.candidate_labels[3] = ",x/1.0ppm";
  r.candidate_groups[3][0][3] = 1;
  r.candidate_count = 2;
  r.monoisotopic_found = 1;
  r.ion_observed = 1;
  r.observed_intensity = 9;
  resetCandidates(r);
  EXPECT_TRUE(r.candidate_labels.empty());
  EXPECT_TRUE(r.candidate_groups.empty());
  EXPECT_EQ(r.candidate_count + r.monoisotopic_found + r.ion_observed, 0);
  EXPECT_EQ(r.observed_intensity, 0);
}

}  // namespace
}  // namespace velmora
