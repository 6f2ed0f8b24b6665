// The isotope search of the glycopeptide matcher: labels and candidate groups of the isotope
// peaks, the end of the search at a missing isotope, the reference isotope, the proposals for
// the commit, and the same result whether the peak list is searched or walked.

#include <gtest/gtest.h>

#include "annotation/isotope_labels.h"
#include "annotation/isotope_search.h"
#include "ions/ion_entry.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

class IsotopeSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    r.sequence = "PEPTIDEK";
    r.charge = 2;
    prepareCharge(r, ctx);
    r.formula_buffer = compositionOf(ctx, "C50H80N12O20") + chargeHydrogens(ctx, r, 2);
    IsotopeEnvelope envelope;
    fillIsotopeEnvelope(ctx.isotope_calculator, r.formula_buffer, envelope);
    for (int i = 0; i < 4; ++i) mz[i] = (envelope.isotope_mz[i] - 2 * ctx.electron_mass) / 2;
  }
  static double ppm(double value, double offset) { return value * (1 + offset * 1e-6); }
  // The search from the monoisotopic peak at position `start`, as the matcher starts it.
  int fromPeak(int start) {
    r.monoisotopic_found = 1;
    r.group_key = r.peakIndex(start);
    return findIsotopePeaks(r, ctx, 2, start, "Y1", r.peaks[static_cast<size_t>(start)].peak_mz);
  }
  AnnotatorContext ctx;
  SpectrumRecord r;
  double mz[4] = {};
};

TEST_F(IsotopeSearch, LabelsAndGroupsEveryIsotopeFound) {
  testing::placePeaks(r, {{mz[0], 100}, {ppm(mz[1], 0.8), 80}, {ppm(mz[2], 1.1), 40}});
  EXPECT_EQ(fromPeak(0), 1);
  EXPECT_EQ(r.isotope_labels_by_peak,
            (std::map<int, std::string>{{21, ",Y1^2+i/0.8ppm"}, {22, ",Y1^2+2i/1.1ppm"}}));
  EXPECT_EQ(r.candidate_groups.at(20).at(1).at(21), 80);
  EXPECT_EQ(r.candidate_groups.at(20).at(2).at(22), 40);
  EXPECT_EQ(r.candidate_group_labels.at(20).at(22), "Y1^2+2i/1.1ppm");
  EXPECT_EQ(r.candidate_labels.at(21), ",Y1^2+i/0.8ppm");
  EXPECT_TRUE(r.isotope_labelled_ions.count("Y1^2"));
}

TEST_F(IsotopeSearch, MissingIsotopeEndsTheSearch) {
  testing::placePeaks(r, {{mz[0], 100}, {mz[2], 40}, {mz[3], 20}});
  EXPECT_EQ(fromPeak(0), 0);
  EXPECT_TRUE(r.isotope_labels_by_peak.empty());
  EXPECT_TRUE(r.candidate_groups.empty());
}

TEST_F(IsotopeSearch, ReferenceIsotopeIsTheOneTheStartingPeakStandsFor) {
  // Started from the peak of isotope 1, the search looks for isotope 2 and up.
  testing::placePeaks(r, {{mz[1], 80}, {mz[2], 40}});
  EXPECT_EQ(fromPeak(0), 1);
  EXPECT_EQ(r.isotope_labels_by_peak, (std::map<int, std::string>{{21, ",Y1^2+2i/0.0ppm"}}));
}

TEST_F(IsotopeSearch, LabelAlreadyOnThePeakIsNotProposedAgain) {
  testing::placePeaks(r, {{mz[0], 100}, {mz[1], 80}});
  r.peaks[1].peak_annotation += ",Y1^2+i/0.0ppm";
  EXPECT_EQ(fromPeak(0), 1);
  EXPECT_FALSE(r.candidate_labels.count(21));
  EXPECT_FALSE(r.isotope_labelled_ions.count("Y1^2"));
}

TEST_F(IsotopeSearch, WithoutMonoisotopicPeakTheFirstPeakKeysTheGroup) {
  testing::placePeaks(r, {{100.0, 5}, {mz[1], 80}});
  r.monoisotopic_found = 0;
  EXPECT_EQ(findIsotopePeaks(r, ctx, 2, 0, "Y1", mz[0]), 1);
  EXPECT_EQ(r.group_key, 20);
  EXPECT_EQ(r.candidate_groups.at(20).at(1).at(21), 80);
  // One isotope peak of a doubly charged ion is not proposed on its own.
  EXPECT_TRUE(r.candidate_labels.empty());
}

TEST_F(IsotopeSearch, EmptyFormulaFindsNothing) {
  testing::placePeaks(r, {{mz[0], 100}, {mz[1], 80}});
  r.formula_buffer = Composition{};
  EXPECT_EQ(fromPeak(0), 0);
}

TEST_F(IsotopeSearch, SearchedAndWalkedPeakListsAgree) {
  // Many peaks, with several inside the wide windows of a Da tolerance.
  ctx.use_ppm = 0;
  ctx.tolerance = 0.3;
  ctx.tolerance_unit = "";
  std::vector<std::pair<double, int64_t>> list;
  for (int k = 0; k < 400; ++k) list.push_back({mz[0] - 40.0 + k * 0.2, 10 + k});
  list.insert(list.begin() + 200, {mz[0], 100});  // the monoisotopic peak, in order
  testing::placePeaks(r, list);
  const int start = 200;
  fromPeak(start);
  const auto walked_labels = r.isotope_labels_by_peak;
  const auto walked_groups = r.candidate_groups;
  ASSERT_FALSE(walked_labels.empty());

  r.candidate_groups.clear();
  r.candidate_labels.clear();
  r.peak_order_ready = 1;
  r.peaks_ascending = 1;
  fromPeak(start);
  EXPECT_EQ(r.isotope_labels_by_peak, walked_labels);
  EXPECT_EQ(r.candidate_groups, walked_groups);
}

TEST_F(IsotopeSearch, PeaksBeforeTheStartAreNotSearched) {
  // The isotope peak written before the monoisotopic one is not reached by the walk upwards.
  testing::placePeaks(r, {{mz[1], 80}, {mz[0], 100}});
  EXPECT_EQ(fromPeak(1), 0);
}

TEST_F(IsotopeSearch, PeaklessIsotopeWindowNeedsNoSearch) {
  // The bound over the element table's isotopes (15N lightest, 2H heaviest one unit up).
  testing::placePeaks(r, {{100.0, 5}, {mz[1] + 0.05, 80}});
  r.peaks_by_mz = {0, 1};
  r.peak_order_ready = 1;
  prepareIsotopeBound(r, ctx);
  EXPECT_NEAR(r.isotope_one_low, 15.00010889888 - 14.00307400443, 1e-12);
  EXPECT_NEAR(r.isotope_one_high, 2.01410177812 - 1.00782503223, 1e-12);
  EXPECT_FALSE(mayFindIsotopePeak(r, ctx, r.formula_buffer, 2, mz[0]));
  r.peaks[1].peak_mz = ppm(mz[1], 15);
  EXPECT_TRUE(mayFindIsotopePeak(r, ctx, r.formula_buffer, 2, mz[0]));
  // Iron has an isotope below its first row: no bound, always searched.
  r.peaks[1].peak_mz = mz[1] + 0.05;
  const Composition heme = compositionOf(ctx, "C34H32N4O4Fe") + chargeHydrogens(ctx, r, 2);
  const double heme_mz = (compositionMass(heme, ctx.symbols) - 2 * ctx.electron_mass) / 2;
  EXPECT_TRUE(mayFindIsotopePeak(r, ctx, heme, 2, heme_mz));
  // An m/z that is not its formula's is always searched; an empty formula never.
  EXPECT_TRUE(mayFindIsotopePeak(r, ctx, r.formula_buffer, 2, mz[0] + 0.01));
  EXPECT_FALSE(mayFindIsotopePeak(r, ctx, Composition{}, 2, mz[0]));
}

}  // namespace
}  // namespace velmora
