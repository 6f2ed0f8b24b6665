// The labels the plain path writes after its ion matching: the iTRAQ and TMT reporter and
// intact-label windows walked in peak order, the precursors that lost their TMT reporter group;
// the internal pieces on the peaks left open, in m/z order, with the y ion that explains a peak
// better; and the isotope peaks of labelled ions (charge of the label, the upward walk with its
// stop at a missing isotope, the intensity-ratio test).

#include <gtest/gtest.h>

#include "annotation/isotope_window.h"
#include "chemistry/formula.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Labels = std::vector<std::string>;
using Peaks = std::vector<std::pair<double, int64_t>>;

// A peak x ppm away from an m/z.
double shifted(double mz, double ppm) { return mz * (1.0 + ppm * 1e-6); }

// Internal pieces of GASAK (pinned by the ion tests): AS and SA, 1.007825 + A + S - 0.00055.
constexpr double kAs = 159.07641718987;

class PlainLabels : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }
  void build(const std::string& sequence, int charge, const std::string& mods = "0") {
    r = testing::plainRecord(ctx, s, sequence, charge, mods);
  }
  void useDa(double tolerance) {
    ctx.tolerance.ppm = false;
    ctx.tolerance.value = tolerance;
    ctx.tolerance_unit = "";
  }
  Labels annotate(const Peaks& peaks) { return testing::annotatedLabels(r, ctx, s, peaks); }
  const TheoreticalIon& ion(PlainCode code, const std::string& name, int z = 1) const {
    return testing::ionNamed(s.ions, code, name, z);
  }
  // The isotope envelope of an ion at charge z as m/z values.
  IsotopeEnvelope envelope(const Composition& formula, int z) const {
    IsotopeEnvelope e;
    fillIsotopeEnvelope(ctx.tables().isotope_calculator, formula, e);
    envelopeToMz(e, z, r.electron_mass_signed);
    return e;
  }
  IsotopeEnvelope envelope(PlainCode code, const std::string& name, int z) const {
    return envelope(s.ions.formula(ion(code, name, z).kind, z), z);
  }
  AnnotatorContext ctx;
  PlainScratch s;
  SpectrumRecord r;
};

// ---- reporter ions ----

// A record of charge 0 has no b, a, y or precursor ion: only its immonium ions and the
// reporter windows can label a peak.
class Reporters : public PlainLabels {
 protected:
  void tmt() { build("GGK", 0, "1/0,G,TMT"); }
  void itraq() { build("GGK", 0, "1/0,G,iTRAQ"); }
};

TEST_F(Reporters, TmtReporterLabelCarriesTheDeviationInPpm) {
  tmt();
  EXPECT_EQ(annotate({{126.127885137, 100}}), Labels{"TMT126/1.2ppm"});  // 126.12773 x (1 + 1.23e-6)
}

TEST_F(Reporters, WideToleranceGivesBothChannelsOf127InKeyOrder) {
  useDa(0.4);
  tmt();
  // 127.128 lies 0.00308 below 127C and 0.00324 above 127N; 126 and 128N are 1 Da away.
  EXPECT_EQ(annotate({{127.128, 100}}), Labels{"TMT127C/-0.0,TMT127N/0.0"});
}

TEST_F(Reporters, FirstPeakAbove150EndsTheTmtReporterPass) {
  tmt();
  // 131.1382 matches channel 131 (0.2 ppm) but comes after 150.5 in the peak list.
  EXPECT_EQ(annotate({{99.9, 10}, {126.1277, 10}, {150.5, 10}, {131.1382, 10}}),
            (Labels{"?", "TMT126/-0.2ppm", "?", "?"}));
}

TEST_F(Reporters, TmtIntactLabelWindowIncludesItsLimits) {
  // 10.2 Da: TMT+H (230.170207) is within reach of 220.0 (-10.17) and of 240.0 (9.83),
  // TMT+H+i (231.176484) of 240.0 (8.82) only. 219.99 and 240.01 are in reach too, but lie
  // outside the window; 219.99 is passed over, 240.01 ends the pass.
  useDa(10.2);
  tmt();
  EXPECT_EQ(annotate({{219.99, 10}, {220.0, 10}, {240.0, 10}, {240.01, 10}, {230.17, 10}}),
            (Labels{"?", "TMT+H/-10.2", "TMT+H/9.8,TMT+H+i/8.8", "?", "?"}));
}

TEST_F(Reporters, ItraqIntactLabelWindowIs140To150) {
  // 5.2 Da: iTRAQ+H (145.109338) lies 5.11 above 140.0 and 4.89 below 150.0, iTRAQ+H+i
  // (146.115615) 3.88 below 150.0; 139.99 and 150.01 would be in reach but are outside.
  useDa(5.2);
  itraq();
  EXPECT_EQ(annotate({{139.99, 10}, {140.0, 10}, {150.0, 10}, {150.01, 10}, {145.109338, 10}}),
            (Labels{"?", "iTRAQ+H/-5.1", "iTRAQ+H/4.9,iTRAQ+H+i/3.9", "?", "?"}));
}

TEST_F(Reporters, ItraqReportersAndTheirOrder) {
  itraq();
  // 114.1107 is 0.2 ppm above 114.11068; 117.1144 is 0.2 ppm below 117.114424.
  EXPECT_EQ(annotate({{114.1107, 10}, {117.1144, 10}}), (Labels{"iTRAQ114/0.2ppm", "iTRAQ117/-0.2ppm"}));
}

TEST_F(Reporters, NoReporterLabelsWithoutTheirModification) {
  build("GGK", 0, "0");
  EXPECT_EQ(annotate({{126.127885137, 100}, {114.1107, 10}}), (Labels{"?", "?"}));
}

TEST_F(Reporters, NoPrecursorIonNoComplementLabels) {
  tmt();
  EXPECT_EQ(annotate({{846.8860, 10}}), Labels{"?"});
}

// The singly charged precursor moved to m/z 1000: the ions are 1000 - 26.98709 - reporter,
// less water, ammonia or both (126: 846.88518, 828.874615, 829.858631, 811.848066).
TEST_F(Reporters, PrecursorLessReporterFourVariantsWithTheChargeMark) {
  const struct {
    int charge;
    Labels expected;
  } cases[] = {
      {2, {"p-RP126-H2O-NH3^1/0.5ppm", "p-RP126-H2O^1/0.5ppm,p-RP127N-NH3^1/16.2ppm", "p-RP126-NH3^1/0.4ppm",
           "p-RP126^1/1.0ppm"}},
      {1, {"p-RP126-H2O-NH3/0.5ppm", "p-RP126-H2O/0.5ppm,p-RP127N-NH3/16.2ppm", "p-RP126-NH3/0.4ppm",
           "p-RP126/1.0ppm"}},
  };
  for (const auto& c : cases) {
    build("GGK", c.charge, "1/0,G,TMT");
    for (TheoreticalIon& i : s.ions.code(PlainCode::kPrecursor))
      if (i.kind.charge == 1) i.mz = 1000.0;
    // 828.875 also lies 16.2 ppm above 127N less ammonia (828.861601): one peak, two labels,
    // in reporter order.
    EXPECT_EQ(annotate({{811.8485, 10}, {828.8750, 10}, {829.8590, 10}, {846.8860, 10}}), c.expected)
        << c.charge;
  }
}

// ---- internal pieces ----

// GASAK: AS and SA are admitted by their place near the C-terminus (y4 and y3 instead).
class PieceLabels : public PlainLabels {
 protected:
  void SetUp() override {
    PlainLabels::SetUp();
    build("GASAK", 2);
  }
};

TEST_F(PieceLabels, OnlyPeaksLeftOpenByTheIonMatching) {
  // PEPEK: the pieces EP and PE have the composition of b2, PE-CO that of a2.
  build("PEPEK", 2);
  const double b2 = shifted(ion(PlainCode::kB, "b2").mz, 0.4), a2 = shifted(ion(PlainCode::kA, "a2").mz, 0.4);
  EXPECT_EQ(annotate({{b2, 10}, {a2, 10}}), (Labels{"b2/0.4ppm", "a2/0.4ppm"}));
  // Without b2 the a ion is not accepted and its peak stays open for the piece.
  EXPECT_EQ(annotate({{a2, 10}}), Labels{"Int/PE-CO/0.4ppm"});
}

TEST_F(PieceLabels, EveryPeakInTheWindowAndPiecesInMzThenNameOrder) {
  EXPECT_EQ(annotate({{shifted(kAs, -0.6), 10}, {shifted(kAs, 0.6), 10}, {159.1, 10}}),
            (Labels{"Int/AS/-0.6ppm,Int/SA/-0.6ppm", "Int/AS/0.6ppm,Int/SA/0.6ppm", "?"}));
}

TEST_F(PieceLabels, WalkEndsAtTheFirstOpenPeakAboveTheWindow) {
  // Peaks out of m/z order: an open peak above the window ends the walk, a labelled one
  // above it does not.
  EXPECT_EQ(annotate({{300.0, 10}, {shifted(kAs, 0.6), 10}}), (Labels{"?", "?"}));
  const double y2 = ion(PlainCode::kY, "y2").mz;
  EXPECT_EQ(annotate({{y2, 10}, {shifted(kAs, 0.6), 10}}),
            (Labels{"y2/0.0ppm", "Int/AS/0.6ppm,Int/SA/0.6ppm"}));
}

TEST_F(PieceLabels, YIonOfThePiecesNumberExplainsThePeakBetter) {
  const struct {
    int64_t y4;  // stored intensity of the y4 peak (0: no such peak)
    int64_t piece;
    bool labelled;
  } cases[] = {{150, 100, false},  // 150 < 2 x 100
               {150, 75, true},    // 150 = 2 x 75
               {150, 74, true},
               {0, 100, true}};
  const double y4 = ion(PlainCode::kY, "y4").mz;
  for (const auto& c : cases) {
    Peaks peaks{{shifted(kAs, 0.6), c.piece}};
    if (c.y4) peaks.push_back({y4, c.y4});
    // SA stands for y3, which is not seen.
    EXPECT_EQ(annotate(peaks)[0], c.labelled ? "Int/AS/0.6ppm,Int/SA/0.6ppm" : "Int/SA/0.6ppm")
        << c.y4 << " " << c.piece;
  }
}

TEST_F(PieceLabels, YIonOfAnotherChargeOrNumberDoesNotCount) {
  // y4 seen at charge 2 only, y3 at charge 1: AS keeps its label, SA loses it.
  const Labels labels = annotate({{shifted(kAs, 0.6), 100},
                                  {ion(PlainCode::kY, "y3").mz, 150},
                                  {ion(PlainCode::kY, "y4", 2).mz, 150}});
  EXPECT_EQ(labels, (Labels{"Int/AS/0.6ppm", "y3/0.0ppm", "y4^2/0.0ppm"}));
}

TEST_F(PieceLabels, DaMode) {
  useDa(0.4);
  build("GASAK", 2);
  EXPECT_EQ(annotate({{159.2, 10}}), Labels{"Int/AS/0.1,Int/SA/0.1"});
}

// ---- isotope peaks ----

// Intensity of isotope k for a monoisotopic peak of intensity `mono`, as the envelope has it.
int64_t abundant(const IsotopeEnvelope& e, int k, int64_t mono = 1000000) {
  return mono * e.isotope_abundance[k] / e.isotope_abundance[0];
}

TEST_F(PlainLabels, EnvelopeOfTenCarbons) {
  // n carbons have k 13C atoms with probability C(n,k) 0.9893^(n-k) 0.0107^k (x 1e6, truncated).
  const int64_t expected[] = {898007, 97126, 4727, 136, 2};
  IsotopeEnvelope e;
  fillIsotopeEnvelope(ctx.tables().isotope_calculator, parseKnownFormula("C10", ctx.tables().symbols), e);
  ASSERT_EQ(e.isotope_count, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(e.isotope_abundance[k], expected[k]) << k;
    EXPECT_NEAR(e.isotope_mz[k], 120.0 + k * 1.00335483507, 1e-9) << k;
  }
}

TEST_F(PlainLabels, IsotopesOfADoublyChargedIonFromItsMonoisotopicPeak) {
  build("GASAK", 2);
  const IsotopeEnvelope e = envelope(PlainCode::kY, "y2", 2);
  EXPECT_EQ(annotate({{shifted(e.isotope_mz[0], 0.4), abundant(e, 0)},
                      {shifted(e.isotope_mz[1], 0.8), abundant(e, 1)},
                      {shifted(e.isotope_mz[2], 1.1), abundant(e, 2)}}),
            (Labels{"y2^2/0.4ppm", "y2^2+i/0.8ppm", "y2^2+2i/1.1ppm"}));
}

TEST_F(PlainLabels, MissingIsotopeEndsTheSearchARejectedOneDoesNot) {
  build("GASAK", 2);
  const IsotopeEnvelope e = envelope(PlainCode::kB, "b3", 1);
  const struct {
    Peaks peaks;
    Labels expected;
  } cases[] = {
      // No peak at isotope 2: isotope 3 is not looked for although a fitting peak is there.
      {{{e.isotope_mz[0], abundant(e, 0)},
        {shifted(e.isotope_mz[1], -0.3), abundant(e, 1)},
        {shifted(e.isotope_mz[3], 0.2), abundant(e, 3)}},
       {"b3/0.0ppm", "b3+i/-0.3ppm", "?"}},
      // Isotope 1 is far too weak to be labelled, but found: the search goes on to isotope 2.
      {{{e.isotope_mz[0], abundant(e, 0)},
        {shifted(e.isotope_mz[1], 0.3), 1},
        {shifted(e.isotope_mz[2], 0.3), abundant(e, 2)}},
       {"b3/0.0ppm", "?", "b3+2i/0.3ppm"}}};
  for (const auto& c : cases) EXPECT_EQ(annotate(c.peaks), c.expected);
}

TEST_F(PlainLabels, IsotopeIntensityWithinTenfoldOfTheEnvelopesRatio) {
  build("GASAK", 2);
  const IsotopeEnvelope e = envelope(PlainCode::kB, "b3", 1);
  const int64_t a0 = e.isotope_abundance[0], a1 = e.isotope_abundance[1];
  const struct {
    int64_t mono, isotope;
    bool accepted;
  } cases[] = {{10 * a0, a1 - 1, false},  // above 10 times the envelope's ratio
               {10 * a0, a1 + 1, true},   // just below 10
               {a0, 10 * a1 - 1, true},   // just above a tenth
               {a0, 10 * a1 + 1, false},  // just below a tenth
               {a0, a1, true},
               {100, 0, false}};          // no intensity to compare
  for (const auto& c : cases)
    EXPECT_EQ(annotate({{e.isotope_mz[0], c.mono}, {shifted(e.isotope_mz[1], 0.3), c.isotope}})[1],
              c.accepted ? "b3+i/0.3ppm" : "?")
        << c.mono << " / " << c.isotope;
}

TEST_F(PlainLabels, ChargeOfTheLabelGivesTheIsotopeSpacing) {
  // GASAKR at charge 3: y2 holds two basic residues and exists at charge 3.
  build("GASAKR", 3);
  const struct {
    PlainCode code;
    const char* name;
    int charge;
    const char* label;  // on isotope 1
  } cases[] = {{PlainCode::kPrecursor, "p", 3, "p+i/0.6ppm"},  // the record's charge: unmarked
               {PlainCode::kPrecursor, "p", 2, "p^2+i/0.6ppm"},
               {PlainCode::kB, "b3", 1, "b3+i/0.6ppm"},
               {PlainCode::kY, "y2", 3, "y2^3+i/0.6ppm"}};
  for (const auto& c : cases) {
    const IsotopeEnvelope e = envelope(c.code, c.name, c.charge);
    EXPECT_EQ(annotate({{e.isotope_mz[0], abundant(e, 0)}, {shifted(e.isotope_mz[1], 0.6), abundant(e, 1)}})[1],
              c.label)
        << c.name << "^" << c.charge;
  }
}

TEST_F(PlainLabels, InternalAndLossLabelsHaveIsotopesToo) {
  build("GASAK", 2);
  const IsotopeEnvelope piece = envelope(parseKnownFormula("C6H11N2O3", ctx.tables().symbols), 1);
  const IsotopeEnvelope loss = envelope(PlainCode::kSingleLoss, "b3-H2O", 1);
  EXPECT_EQ(annotate({{shifted(piece.isotope_mz[0], 0.1), abundant(piece, 0)},
                      {shifted(piece.isotope_mz[1], 0.3), abundant(piece, 1)},
                      {shifted(loss.isotope_mz[0], 0.1), abundant(loss, 0)},
                      {shifted(loss.isotope_mz[1], -0.4), abundant(loss, 1)}}),
            (Labels{"Int/AS/0.1ppm,Int/SA/0.1ppm", "Int/AS+i/0.3ppm,Int/SA+i/0.3ppm", "b3-H2O/0.1ppm",
                    "b3-H2O+i/-0.4ppm"}));
}

TEST_F(PlainLabels, EveryLabelOfAnIonSearchesItsIsotopes) {
  build("GASAK", 2);
  const IsotopeEnvelope e = envelope(PlainCode::kB, "b3", 1);
  EXPECT_EQ(annotate({{shifted(e.isotope_mz[0], -2.0), abundant(e, 0)},
                      {shifted(e.isotope_mz[0], 2.0), abundant(e, 0)},
                      {shifted(e.isotope_mz[1], 0.3), abundant(e, 1)}})[2],
            "b3+i/0.3ppm,b3+i/0.3ppm");
}

TEST_F(PlainLabels, DaModeIsotopeLabelsHaveNoUnit) {
  useDa(0.01);
  build("GASAK", 2);
  const IsotopeEnvelope e = envelope(PlainCode::kB, "b3", 1);
  EXPECT_EQ(annotate({{e.isotope_mz[0], abundant(e, 0)}, {e.isotope_mz[1] - 0.004, abundant(e, 1)}})[1],
            "b3+i/-0.0");
}

TEST_F(PlainLabels, NextIsotopeIsSearchedFromWhereTheLastWalkStopped) {
  // A wide Da window: the peak 0.5 above isotope 1 also lies within 0.6 of isotope 2, but the
  // walk for isotope 2 starts at the peak that ended the walk for isotope 1.
  useDa(0.6);
  build("GASWWWWK", 1);  // no other ion within reach of b3's isotopes
  const IsotopeEnvelope e = envelope(PlainCode::kB, "b3", 1);
  EXPECT_EQ(annotate({{e.isotope_mz[0], abundant(e, 0)},
                      {e.isotope_mz[1] + 0.5, abundant(e, 1) / 2},  // plausible for isotope 1 and 2
                      {e.isotope_mz[2] + 0.7, abundant(e, 2)}}),
            (Labels{"b3/0.0", "b3+i/0.5", "?"}));
}

}  // namespace
}  // namespace velmora
