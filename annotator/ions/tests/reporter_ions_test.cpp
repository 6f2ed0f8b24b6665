// iTRAQ and TMT label steps: the reporter and intact-label windows walked in peak order, the
// order of the channels in a label list, the deviation part, and the precursors that lost
// their TMT reporter group with their charge mark.

#include <gtest/gtest.h>

#include "ions/reporter_ions.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::labels;
using testing::setPeaks;
using Labels = std::vector<std::string>;

class ReporterIons : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }
  void useDa(double tolerance) {
    ctx.use_ppm = 0;
    ctx.tolerance = tolerance;
    ctx.tolerance_unit = "";
  }
  AnnotatorContext ctx;
  SpectrumRecord r;  // no precursor ion unless a test enters one
};

TEST_F(ReporterIons, TmtReporterLabelCarriesTheDeviationInPpm) {
  // 126.12773 x (1 + 1.23e-6)
  setPeaks(r, {{126.127885137, 100}});
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), Labels{",TMT126/1.2ppm"});
}

TEST_F(ReporterIons, WideToleranceGivesBothChannelsOf127InKeyOrder) {
  useDa(0.4);
  // 127.128 lies 0.00308 below 127C and 0.00324 above 127N; 126 and 128N are 1 Da away.
  setPeaks(r, {{127.128, 100}});
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), Labels{",TMT127C/-0.0,TMT127N/0.0"});
}

TEST_F(ReporterIons, FirstPeakAbove150EndsTheTmtReporterPass) {
  // 131.1382 matches channel 131 (0.2 ppm) but comes after 150.5 in the peak list.
  setPeaks(r, {{99.9, 10}, {126.1277, 10}, {150.5, 10}, {131.1382, 10}});
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), (Labels{"", ",TMT126/-0.2ppm", "", ""}));
}

TEST_F(ReporterIons, TmtIntactLabelWindowIncludesItsLimits) {
  // 10.2 Da: TMT+H (230.170207) is within reach of 220.0 (-10.17) and of 240.0 (9.83),
  // TMT+H+i (231.176484) of 240.0 (8.82) only. 219.99 and 240.01 are in reach too, but lie
  // outside the window; 219.99 is passed over, 240.01 ends the pass.
  useDa(10.2);
  setPeaks(r, {{219.99, 10}, {220.0, 10}, {240.0, 10}, {240.01, 10}, {230.17, 10}});
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), (Labels{"", ",TMT+H/-10.2", ",TMT+H/9.8,TMT+H+i/8.8", "", ""}));
}

TEST_F(ReporterIons, ItraqIntactLabelWindowIs140To150) {
  // 5.2 Da: iTRAQ+H (145.109338) lies 5.11 above 140.0 and 4.89 below 150.0, iTRAQ+H+i
  // (146.115615) 3.88 below 150.0; 139.99 and 150.01 would be in reach but are outside.
  useDa(5.2);
  setPeaks(r, {{139.99, 10}, {140.0, 10}, {150.0, 10}, {150.01, 10}, {145.109338, 10}});
  matchItraqIons(r, ctx);
  EXPECT_EQ(labels(r),
            (Labels{"", ",iTRAQ+H/-5.1", ",iTRAQ+H/4.9,iTRAQ+H+i/3.9", "", ""}));
}

TEST_F(ReporterIons, ItraqReportersAndTheirOrder) {
  // 114.1107 is 0.2 ppm above 114.11068; 117.1144 is 0.2 ppm below 117.114424.
  setPeaks(r, {{114.1107, 10}, {117.1144, 10}});
  matchItraqIons(r, ctx);
  EXPECT_EQ(labels(r), (Labels{",iTRAQ114/0.2ppm", ",iTRAQ117/-0.2ppm"}));
}

// Precursor at charge 1 of m/z 1000: the ions are 1000 - 26.98709 - reporter, less water,
// ammonia or both (126: 846.88518, 828.874615, 829.858631, 811.848066).
struct ComplementCase {
  int abs_charge;
  Labels expected;
};

class PrecursorMinusReporter : public ReporterIons,
                               public ::testing::WithParamInterface<ComplementCase> {};

TEST_P(PrecursorMinusReporter, FourVariantsPerReporterWithTheChargeMark) {
  r.abs_charge = GetParam().abs_charge;
  r.ion_formula_table["p"][1] = IonEntry{Composition{}, 1000.0};
  // 828.875 also lies 16.2 ppm above 127N less ammonia (828.861601): one peak, two labels,
  // in reporter order.
  setPeaks(r, {{811.8485, 10}, {828.8750, 10}, {829.8590, 10}, {846.8860, 10}});
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Charges, PrecursorMinusReporter,
    ::testing::Values(
        ComplementCase{2,
                       {",p-RP126-H2O-NH3^1/0.5ppm", ",p-RP126-H2O^1/0.5ppm,p-RP127N-NH3^1/16.2ppm",
                        ",p-RP126-NH3^1/0.4ppm", ",p-RP126^1/1.0ppm"}},
        ComplementCase{1,
                       {",p-RP126-H2O-NH3/0.5ppm", ",p-RP126-H2O/0.5ppm,p-RP127N-NH3/16.2ppm",
                        ",p-RP126-NH3/0.4ppm", ",p-RP126/1.0ppm"}}));

TEST_F(ReporterIons, NoPrecursorIonNoComplementLabels) {
  // A record of charge 0 has no precursor ion; only the windows are searched.
  setPeaks(r, {{846.8860, 10}});
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), Labels{""});
}

TEST_F(ReporterIons, LabelsAreAppendedAfterEarlierOnes) {
  setPeaks(r, {{126.1277, 10}});
  r.peaks[0].peak_annotation = "\",y1/0.3ppm";
  matchTmtIons(r, ctx);
  EXPECT_EQ(labels(r), Labels{",y1/0.3ppm,TMT126/-0.2ppm"});
}

}  // namespace
}  // namespace velmora
