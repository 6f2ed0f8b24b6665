// Internal-fragment labels: which peaks may take them, the walk in peak order that ends at
// the first open peak above the window, the y ion that explains a peak better, and the code
// each path reads.

#include <gtest/gtest.h>

#include "annotation/internal_labels.h"
#include "ions/ion_entry.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::labels;
using Labels = std::vector<std::string>;

constexpr double kAs = 159.0764;  // the fragment's m/z; 159.0765 lies 0.6 ppm above it

class InternalLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    r.abs_charge = 2;
    r.length = 6;
    r.observed_flags.reset(r.abs_charge, r.length);
    r.theo_ions.add(plain_code::kInternal, kAs, "AS", 1);
  }
  void peaks(const std::vector<std::pair<double, int64_t>>& list,
             const std::vector<std::string>& written = {}) {
    testing::setPeaks(r, list);
    for (size_t i = 0; i < written.size(); ++i) r.peaks[i].peak_annotation += written[i];
  }
  AnnotatorContext ctx;
  SpectrumRecord r;
};

TEST_F(InternalLabels, OnlyPeaksWithoutLabelsOrWithInternalLabels) {
  peaks({{159.0765, 10}, {159.0765, 10}, {159.0765, 10}},
        {"", ",b2/0.1ppm", ",Int/GA/0.3ppm"});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r), (Labels{",Int/AS/0.6ppm", ",b2/0.1ppm", ",Int/GA/0.3ppm,Int/AS/0.6ppm"}));
}

TEST_F(InternalLabels, EveryPeakInTheWindowAndFragmentsInMzOrder) {
  r.theo_ions.add(plain_code::kInternal, kAs, "AS-X", 1);  // same m/z: name order
  peaks({{159.0763, 10}, {159.0765, 10}, {159.1, 10}});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r), (Labels{",Int/AS/-0.6ppm,Int/AS-X/-0.6ppm",
                               ",Int/AS/0.6ppm,Int/AS-X/0.6ppm", ""}));
}

TEST_F(InternalLabels, WalkEndsAtTheFirstOpenPeakAboveTheWindow) {
  // Peaks out of m/z order: an open peak above the window ends the walk, a labelled one
  // above it does not.
  peaks({{300.0, 10}, {159.0765, 10}});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r), (Labels{"", ""}));

  peaks({{300.0, 10}, {159.0765, 10}}, {",y2/0.1ppm"});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r), (Labels{",y2/0.1ppm", ",Int/AS/0.6ppm"}));
}

struct YIonCase {
  int64_t y_intensity;  // stored intensity of y4 at charge 1 (0: not observed)
  int64_t peak_intensity;
  bool labelled;
};

void PrintTo(const YIonCase& c, std::ostream* os) {
  *os << "y " << c.y_intensity << ", peak " << c.peak_intensity;
}

class BetterExplainedByY : public InternalLabels, public ::testing::WithParamInterface<YIonCase> {};

TEST_P(BetterExplainedByY, YIonOfTheFragmentsNumber) {
  // AS was admitted by the tryptic rule with number 4.
  r.internal_frag_names["AS"] = 4;
  r.observed_flags.set(Series::kY, 1, 4, GetParam().y_intensity);
  peaks({{159.0765, GetParam().peak_intensity}});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r)[0], GetParam().labelled ? ",Int/AS/0.6ppm" : "");
}

INSTANTIATE_TEST_SUITE_P(Intensities, BetterExplainedByY,
                         ::testing::Values(YIonCase{150, 100, false},  // 150 < 2 x 100
                                           YIonCase{150, 75, true},    // 150 = 2 x 75
                                           YIonCase{150, 74, true},
                                           YIonCase{0, 100, true}));

TEST_F(InternalLabels, YIonOfAnotherChargeOrNumberDoesNotCount) {
  r.internal_frag_names["AS"] = 4;
  r.observed_flags.set(Series::kY, 2, 4, 150);
  r.observed_flags.set(Series::kY, 1, 3, 150);
  peaks({{159.0765, 100}});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r)[0], ",Int/AS/0.6ppm");
}

TEST_F(InternalLabels, DaModeAndTheGlycopeptideCode) {
  ctx.use_ppm = 0;
  ctx.tolerance = 0.4;
  ctx.tolerance_unit = "";
  r.theo_ions = TheoIonIndex{};
  const int int_code = ctx.ion_type_codes.at("Int");
  r.theo_ions.add(int_code, kAs, "AS", 1);
  peaks({{159.2, 10}});
  labelInternalFragments(r, ctx, plain_code::kInternal);
  EXPECT_EQ(labels(r)[0], "");
  labelInternalFragments(r, ctx, int_code);
  EXPECT_EQ(labels(r)[0], ",Int/AS/0.1");
}

}  // namespace
}  // namespace velmora
