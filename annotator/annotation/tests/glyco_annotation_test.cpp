// The glycopeptide matcher: one peak per label by smallest error (ppm), isotope confirmation of
// multiply charged ions, labels from isotope peaks alone, the intensity floor of the register,
// the acceptance of loss ions, the isotope-group choice of Da mode, and the bound that spares
// isotope searches which cannot find a peak.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "annotation/isotope_prefilter.h"
#include "annotation/isotope_window.h"
#include "chemistry/formula.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Labels = std::vector<std::string>;
using Peaks = std::vector<std::pair<double, int64_t>>;

class GlycoAnnotation : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    build();
  }
  void build() { r = testing::glycoRecord(ctx, s.ions, "AVNKTQPSVR", 2, "1/2,N,G:G2H5"); }
  void daMode(double tolerance) {
    ctx.tolerance.ppm = false;
    ctx.tolerance.value = tolerance;
    ctx.tolerance_unit = "";
    build();
  }
  double mz(const std::string& name, int z) {
    const double t = testing::mzOf(s.ions, name, z);
    EXPECT_GT(t, 0.0) << name << "^" << z;
    return t;
  }
  // m/z of isotope peak i of an ion.
  double isotope(const std::string& name, int z, int i) {
    IsotopeEnvelope envelope;
    fillIsotopeEnvelope(ctx.tables().isotope_calculator,
                        s.ions.formula(static_cast<uint32_t>(testing::nameNamed(s.ions, name)), z),
                        envelope);
    EXPECT_GT(envelope.isotope_count, i);
    return (envelope.isotope_mz[i] - z * r.electron_mass_signed) / z;
  }
  static double ppm(double mz, double offset) { return mz * (1 + offset * 1e-6); }
  Labels annotate(const Peaks& peaks) { return testing::annotatedLabels(r, ctx, s, peaks); }
  bool seen(const std::string& name) {
    return s.ions.names[static_cast<size_t>(testing::nameNamed(s.ions, name))].seen;
  }
  AnnotatorContext ctx;
  GlycoScratch s;
  SpectrumRecord r;
};

TEST_F(GlycoAnnotation, PpmKeepsThePeakWithTheSmallestError) {
  const double t = mz("Y1", 1);
  EXPECT_EQ(annotate({{ppm(t, 5), 100}, {ppm(t, -3), 100}, {ppm(t, 19.9), 100}}),
            (Labels{"?", "Y1/-3.0ppm", "?"}));
}

TEST_F(GlycoAnnotation, PpmTieAtPrintedPrecisionGoesToTheLowerPeak) {
  const double t = mz("Y1", 1);
  EXPECT_EQ(annotate({{100.0, 5}, {ppm(t, 3), 100}, {ppm(t, -3), 100}}),
            (Labels{"?", "Y1/3.0ppm", "?"}));
  // 2.96 and -3.04 both print as 3.0 apart from the sign: a tie, not the smaller error.
  EXPECT_EQ(annotate({{100.0, 5}, {ppm(t, -3.04), 100}, {ppm(t, 2.96), 100}}),
            (Labels{"?", "Y1/-3.0ppm", "?"}));
}

TEST_F(GlycoAnnotation, ToleranceBoundary) {
  const double t = mz("Y1", 1);
  EXPECT_EQ(annotate({{ppm(t, -20.1), 100}}), (Labels{"?"}));
}

TEST_F(GlycoAnnotation, DoublyChargedIonNeedsAnIsotopePeak) {
  const double t = mz("Y1", 2);
  EXPECT_EQ(annotate({{ppm(t, 1), 100}}), (Labels{"?"}));
  EXPECT_FALSE(seen("Y1"));
  const double i1 = isotope("Y1", 2, 1), i2 = isotope("Y1", 2, 2);
  EXPECT_EQ(annotate({{ppm(t, 1), 100}, {ppm(i1, -2), 60}}), (Labels{"Y1^2/1.0ppm", "Y1^2+i/-2.0ppm"}));
  EXPECT_TRUE(seen("Y1"));
  // Every isotope found is labelled; the search ends at the first isotope without a peak.
  EXPECT_EQ(annotate({{t, 100}, {ppm(i1, 0.8), 80}, {ppm(i2, 1.1), 40}}),
            (Labels{"Y1^2/0.0ppm", "Y1^2+i/0.8ppm", "Y1^2+2i/1.1ppm"}));
  EXPECT_EQ(annotate({{t, 100}, {i2, 40}}), (Labels{"?", "?"}));
  // The isotope peak written before the monoisotopic one is not reached by the walk upwards.
  EXPECT_EQ(annotate({{i1, 80}, {t, 100}}), (Labels{"?", "?"}));
}

TEST_F(GlycoAnnotation, DoublyChargedLossIonIsConfirmedByItsIsotope) {
  // The water-ammonia loss needs Y1-NH3, which needs Y1. At 10 ppm no isotope of a water loss
  // (one water less ammonia is 0.984) falls on an ammonia loss.
  ctx.tolerance.value = 10.0;
  const double y1 = mz("Y1", 1), nh3 = mz("Y1-NH3", 1), t = mz("Y1-H2O-NH3", 2);
  const double i1 = isotope("Y1-H2O-NH3", 2, 1);
  EXPECT_EQ(annotate({{ppm(t, 1), 100}, {ppm(i1, -2), 60}, {nh3, 100}, {y1, 100}}),
            (Labels{"Y1-H2O-NH3^2/1.0ppm", "Y1-H2O-NH3^2+i/-2.0ppm", "Y1-NH3/0.0ppm", "Y1/0.0ppm"}));
  EXPECT_EQ(annotate({{ppm(t, 1), 100}, {ppm(i1, -2), 60}, {y1, 100}}),
            (Labels{"?", "?", "Y1/0.0ppm"}));
}

TEST_F(GlycoAnnotation, IsotopePeaksAloneLabelTheIon) {
  // Charge 2 without a monoisotopic peak: two isotope peaks are needed.
  const double i1 = isotope("Y1", 2, 1), i2 = isotope("Y1", 2, 2);
  EXPECT_EQ(annotate({{300.0, 10}, {ppm(i1, 1), 100}}), (Labels{"?", "?"}));
  EXPECT_EQ(annotate({{300.0, 10}, {ppm(i1, 1), 100}, {ppm(i2, 2), 50}}),
            (Labels{"?", "Y1^2+i/1.0ppm", "Y1^2+2i/2.0ppm"}));
}

TEST_F(GlycoAnnotation, OneIsotopePeakIsEnoughAtChargeOne) {
  EXPECT_EQ(annotate({{ppm(isotope("Y1", 1, 1), -1), 100}}), (Labels{"Y1+i/-1.0ppm"}));
}

TEST_F(GlycoAnnotation, WeakPeaksLabelButDoNotRegister) {
  const double t = mz("Y1", 1), w = mz("Y1-H2O", 1);
  // The floor is a hundredth of the highest peak: Y1 at the floor is labelled but not taken as
  // seen, so its water loss is not matched.
  EXPECT_EQ(annotate({{w, 500}, {t, 5}}), (Labels{"?", "Y1/0.0ppm"}));
  EXPECT_FALSE(seen("Y1"));
  EXPECT_EQ(annotate({{w, 500}, {t, 6}}), (Labels{"Y1-H2O/0.0ppm", "Y1/0.0ppm"}));
}

TEST_F(GlycoAnnotation, ALossOfTheSearchedPeaksListAgreesWithAWalk) {
  // A NaN peak at the end turns the window search off; the labels stay the same.
  const double t = mz("Y1", 2), i1 = isotope("Y1", 2, 1), i2 = isotope("Y1", 2, 2);
  Peaks peaks;
  for (int k = 0; k < 40; ++k) peaks.push_back({t - 4.0 + k * 0.2, 10});
  peaks.insert(peaks.begin() + 20, {{t, 100}});
  peaks.push_back({i1, 70});
  peaks.push_back({i2, 40});
  std::sort(peaks.begin(), peaks.end());
  const Labels searched = annotate(peaks);
  peaks.push_back({std::numeric_limits<double>::quiet_NaN(), 1});
  Labels walked = annotate(peaks);
  walked.pop_back();
  EXPECT_EQ(walked, searched);
  EXPECT_NE(std::count(searched.begin(), searched.end(), "Y1^2+2i/0.0ppm"), 0);
}

TEST_F(GlycoAnnotation, DaModeLabelsWithoutUnit) {
  daMode(0.4);
  const double t = mz("b2", 1);
  EXPECT_EQ(annotate({{t - 0.06, 100}}), (Labels{"b2/-0.1"}));
}

TEST_F(GlycoAnnotation, DaModeMatchesOnlyPrecursorAndYIonsAboveChargeOne) {
  daMode(0.4);
  const double b = mz("b'5", 2);
  EXPECT_EQ(annotate({{b, 100}, {isotope("b'5", 2, 1), 60}}), (Labels{"?", "?"}));
}

TEST_F(GlycoAnnotation, DaModeChoosesTheBestSpacedIsotopeGroup) {
  daMode(0.4);
  const double t = mz("Y1", 2), i1 = isotope("Y1", 2, 1);
  // Two monoisotopic candidates; the isotope peak lies 1/2 above the second one.
  EXPECT_EQ(annotate({{t - 0.3, 100}, {t + 0.08, 100}, {i1 + 0.08, 70}}),
            (Labels{"?", "Y1^2/0.1", "Y1^2+i/0.1"}));
  // In the chosen group one peak per isotope: the one whose distance is closest to 1/z.
  EXPECT_EQ(annotate({{t, 100}, {t + 0.49, 70}, {t + 0.52, 70}}),
            (Labels{"Y1^2/0.0", "Y1^2+i/-0.0", "?"}));
  // Groups without isotope peaks have no score: the last candidate is taken.
  const double y1 = mz("Y1", 1);
  EXPECT_EQ(annotate({{y1 - 0.1, 100}, {y1 + 0.1, 100}}), (Labels{"?", "Y1/0.1"}));
}

TEST_F(GlycoAnnotation, DaModeIsotopeOnlyLabels) {
  daMode(0.4);
  const double i1 = isotope("Y1", 2, 1), i2 = isotope("Y1", 2, 2);
  // Two isotope peaks without their monoisotopic peak are committed.
  EXPECT_EQ(annotate({{50.0, 5}, {i1, 100}, {i2, 60}}), (Labels{"?", "Y1^2+i/0.0", "Y1^2+2i/0.0"}));
  // A single isotope peak that is not the record's first peak is not.
  EXPECT_EQ(annotate({{50.0, 5}, {i1, 100}}), (Labels{"?", "?"}));
  // Loss codes get no isotope-only labels in Da mode.
  const double y1 = mz("Y1", 1);
  const double l1 = isotope("Y1-NH3", 2, 1), l2 = isotope("Y1-NH3", 2, 2);
  EXPECT_EQ(annotate({{y1, 100}, {l1, 100}, {l2, 60}}), (Labels{"Y1/0.0", "?", "?"}));
}

TEST_F(GlycoAnnotation, ReferenceIsotopeIsTheEntryTheMzStandsFor) {
  IsotopeEnvelope envelope;
  envelope.isotope_count = 3;
  envelope.isotope_mz = {500.0, 500.5, 501.0};
  EXPECT_EQ(referenceIsotope(ctx, envelope, 500.5), 1);
  EXPECT_EQ(referenceIsotope(ctx, envelope, 500.0), 0);
  EXPECT_EQ(referenceIsotope(ctx, envelope, 400.0), 0);  // none within tolerance
}

TEST_F(GlycoAnnotation, PeaklessIsotopeWindowNeedsNoSearch) {
  // The shifts over the element table's isotopes (15N lightest, 2H heaviest one unit up); iron
  // leaves them unbounded.
  const ShiftRange all = ctx.tables().first_isotope.ofSymbols(~uint64_t{0});
  EXPECT_NEAR(all.low, 15.00010889888 - 14.00307400443, 1e-9);
  EXPECT_NEAR(all.high, 2.01410177812 - 1.00782503223, 1e-9);
  EXPECT_FALSE(all.bounded);
  const uint32_t y1 = static_cast<uint32_t>(testing::nameNamed(s.ions, "Y1"));
  const Composition f = s.ions.formula(y1, 2);
  const double t = mz("Y1", 2), i1 = isotope("Y1", 2, 1);
  const double me = r.electron_mass_signed;
  MzOrder peaks;
  peaks.pos = {0, 1};
  peaks.mz = {100.0, i1 + 0.05};
  EXPECT_FALSE(mayFindIsotopePeak(peaks, ctx, me, f, 2, t));
  peaks.mz[1] = ppm(i1, 15);
  EXPECT_TRUE(mayFindIsotopePeak(peaks, ctx, me, f, 2, t));
  // Iron has an isotope below its first row: no bound, always searched.
  peaks.mz[1] = i1 + 0.05;
  Composition heme = parseKnownFormula("C34H32N4O4Fe", ctx.tables().symbols);
  heme.add(ctx.tables().hydrogen_symbol, 2);
  const double heme_mz = (compositionMass(heme, ctx.tables().symbols) - 2 * me) / 2;
  EXPECT_TRUE(mayFindIsotopePeak(peaks, ctx, me, heme, 2, heme_mz));
  // A reference the monoisotopic entry is not within tolerance of is always searched (the
  // search may begin at another entry); an empty formula never.
  EXPECT_TRUE(mayFindIsotopePeak(peaks, ctx, me, f, 2, ppm(t, 25)));
  EXPECT_FALSE(mayFindIsotopePeak(peaks, ctx, me, Composition{}, 2, t));
}

}  // namespace
}  // namespace velmora
