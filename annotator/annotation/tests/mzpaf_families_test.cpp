// The mzPAF of every label family on small hand-made records, plain and glycopeptide, run
// through the whole annotation: the text of each peak exactly, each annotation under the mzPAF
// 1.0.1 grammar, and the deviation it states against the m/z computed here by hand from the
// annotation (residue, loss and reference masses written below).

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "annotation/mzpaf_label.h"
#include "test_support/glyco_record.h"
#include "test_support/mzpaf_grammar.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

// Monoisotopic masses: proton, losses, the 13C step, residues, modifications, glycan units.
constexpr double kProton = 1.007276467, kH2O = 18.010565, kNH3 = 17.026549, kCO = 27.994915,
                 kCH4OS = 63.998301, kH3PO4 = 97.976896, kIso = 1.003355;
constexpr double kA = 71.037114, kC = 103.009185, kE = 129.042593, kG = 57.021464, kK = 128.094963,
                 kM = 131.040485, kN = 114.042927, kP = 97.052764, kQ = 128.058578, kR = 156.101111,
                 kS = 87.032028, kT = 101.047679, kV = 99.068414, kY = 163.063329;
constexpr double kCam = 57.021464, kOx = 15.994915, kPhospho = 79.966331, kTmt = 229.162932;
constexpr double kHexNAc = 203.079373, kHex = 162.052824;
// Neutral TMT reporters: C8H15N, and with one 15N (127N); their ions are these plus a proton.
constexpr double kRep126 = 125.120449, kRep127N = 126.117484;
// Reference ions of the mzPAF list.
constexpr double kTmt127C = 127.131081, kTmt127N = 127.124761, kItraq114 = 114.1112,
                 kTmt6plex = 230.17020847;
constexpr double kElectron = 0.000548580, kHydrogen = 1.00782503, kOxygen = 15.99491462;

double ppm(double mz, double offset) { return mz * (1.0 + offset * 1e-6); }

// YC[Carbamidomethyl]AM[Oxidation]S[Phospho]PEK, 3+.
constexpr double kYcamspek = kY + kC + kCam + kA + kM + kOx + kS + kPhospho + kP + kE + kK + kH2O;
constexpr double kB2 = kY + kC + kCam + kProton, kB4 = kB2 + kA + kM + kOx, kB5 = kB4 + kS + kPhospho;
constexpr double kY1 = kK + kH2O + kProton, kY3 = kP + kE + kK + kH2O + kProton;
constexpr double kY4 = kS + kPhospho + kP + kE + kK + kH2O + kProton;
// [TMT]-GGK, 2+: the singly charged precursor.
constexpr double kGgk1 = kTmt + 2 * kG + kK + kH2O + kProton;
// AVN[Glycan:HexNAc2Hex5]KTQPSVR, 2+: the peptide, the glycan.
constexpr double kAvnk = kA + kV + kN + kK + kT + kQ + kP + kS + kV + kR + kH2O;
constexpr double kGlycan = 2 * kHexNAc + 5 * kHex;

struct PeakRow {
  double observed;
  int64_t intensity;
  const char* mzpaf;
  std::vector<double> theoretical;  // by hand, one per annotation
};

struct RecordRow {
  const char* sequence;
  int charge;
  const char* mods;
  double da;  // the tolerance in Da; 0: 20 ppm
  std::vector<PeakRow> peaks;
};

// The peaks' mzPAF as written, and each annotation checked against the grammar and its m/z.
template <typename Scratch>
std::vector<std::string> checked(const RecordRow& row, const AnnotatorContext& ctx,
                                 const Scratch& s, const SpectrumRecord& r) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.peaks.size(); ++i) {
    const PeakRow& peak = row.peaks[i];
    out.emplace_back();
    appendMzpafPeak(out.back(), s, i, r.peaks[i].peak_mz, mzpafSettings(ctx));
    std::istringstream each(out.back());
    std::string annotation;
    for (size_t k = 0; std::getline(each, annotation, ','); ++k) {
      EXPECT_TRUE(std::regex_match(annotation, testing::mzpafGrammar())) << annotation;
      if (annotation == "?" || k >= peak.theoretical.size()) continue;
      const double t = peak.theoretical[k];
      const double stated = std::stod(annotation.substr(annotation.rfind('/') + 1));
      if (row.da > 0)
        EXPECT_NEAR(peak.observed - t, stated, 0.00006) << annotation;
      else
        EXPECT_NEAR((peak.observed - t) / t * 1e6, stated, 0.06) << annotation;
    }
  }
  return out;
}

template <typename Scratch, typename Build>
void runTable(const std::vector<RecordRow>& table, Build&& build) {
  for (const RecordRow& row : table) {
    AnnotatorContext ctx;
    testing::loadShippedDictionaries(ctx);
    if (row.da > 0) {
      ctx.tolerance.ppm = false;
      ctx.tolerance.value = row.da;
      ctx.tolerance_unit = "";
    }
    Scratch s;
    SpectrumRecord r = build(ctx, s, row);
    std::vector<std::pair<double, int64_t>> peaks;
    std::vector<std::string> expected;
    for (const PeakRow& p : row.peaks) {
      peaks.emplace_back(p.observed, p.intensity);
      expected.emplace_back(p.mzpaf);
    }
    testing::annotatedLabels(r, ctx, s, peaks);
    EXPECT_EQ(checked(row, ctx, s, r), expected) << row.sequence << " " << row.mods;
    // One hand m/z per annotation of the expected text.
    for (size_t i = 0; i < row.peaks.size(); ++i) {
      const auto labels = expected[i] == "?" ? 0 : 1 + std::count(expected[i].begin(), expected[i].end(), ',');
      EXPECT_EQ(row.peaks[i].theoretical.size(), static_cast<size_t>(labels)) << expected[i];
    }
  }
}

TEST(MzpafFamilies, PlainLabels) {
  const std::vector<RecordRow> table = {
      {"YCAMSPEK", 3, "3/1,C,CAM/3,M,Oxidation/4,S,Phospho", 0,
       {{ppm(kC + kCam - kCO + kProton, 1), 100, "IC[Carbamidomethyl]/1.0ppm", {kC + kCam - kCO + kProton}},
        {ppm(kY - kCO + kProton, 1), 100, "IY/1.0ppm", {kY - kCO + kProton}},
        {ppm(kY1 - kNH3, 1), 100, "y1-NH3/1.0ppm", {kY1 - kNH3}},
        {ppm((kY1 + kE + kProton) / 2, 1), 100, "y2^2/1.0ppm", {(kY1 + kE + kProton) / 2}},
        {ppm(kY1, 1), 100, "y1/1.0ppm", {kY1}},
        {ppm(kP + kE + kProton, 1), 100, "m6:7/1.0ppm", {kP + kE + kProton}},
        {ppm(kY1 + kE - kH2O, 1), 100, "y2-H2O/1.0ppm", {kY1 + kE - kH2O}},
        {ppm(kB2 - kCO, 1), 100, "a2/1.0ppm", {kB2 - kCO}},
        {ppm(kB2, 1), 100, "b2/1.0ppm", {kB2}},
        {ppm((kYcamspek - kH2O + 3 * kProton) / 3, 1), 100, "p-H2O^3/1.0ppm", {(kYcamspek - kH2O + 3 * kProton) / 3}},
        {ppm((kYcamspek + 3 * kProton) / 3, 1), 100, "p^3/1.0ppm", {(kYcamspek + 3 * kProton) / 3}},
        {ppm(kY3, 1), 100, "y3/1.0ppm", {kY3}},
        {ppm(kY3 + kIso, 1), 20, "y3+i/1.0ppm", {kY3 + kIso}},
        {ppm(kY3 + 2 * kIso, 1), 3, "y3+2i/1.0ppm", {kY3 + 2 * kIso}},
        {ppm(kB4 - kCH4OS, 1), 100, "b4-CH4OS/1.0ppm", {kB4 - kCH4OS}},
        {500.0, 100, "?", {}},
        {ppm(kY4 - 2 * kH2O, 1), 100, "y4-2H2O/1.0ppm", {kY4 - 2 * kH2O}},
        {ppm(kY4 - kH2O, 1), 100, "y4-H2O/1.0ppm", {kY4 - kH2O}},
        {ppm(kY4, 1), 100, "y4/1.0ppm", {kY4}},
        {ppm((kYcamspek + 2 * kProton) / 2, 1), 100, "p^2/1.0ppm", {(kYcamspek + 2 * kProton) / 2}},
        {ppm(kB5 - kH3PO4, 1), 100, "b5-H3PO4/1.0ppm", {kB5 - kH3PO4}}}},
      // A b ion at charge 2 needs a basic residue; KGA and AGK less water have one composition.
      {"KGAGK", 2, "0", 0,
       {{ppm((kK + kG + kA + 2 * kProton) / 2, 1), 100, "b3^2/1.0ppm,y3-H2O^2/1.0ppm",
         {(kK + kG + kA + 2 * kProton) / 2, (kA + kG + kK + kH2O - kH2O + 2 * kProton) / 2}}}},
      // The precursor less a TMT reporter group, with the variant's losses.
      {"GGK", 2, "1/0,G,TMT", 0,
       {{ppm(kTmt127N, 1), 100, "r[TMT127N]/1.0ppm", {kTmt127N}},
        {ppm(kTmt6plex, 1), 100, "r[TMT6plex]/1.0ppm", {kTmt6plex}},
        {ppm(kTmt6plex + kIso, 14), 20, "r[TMT6plex]+i/14.0ppm", {kTmt6plex + kIso}},  // TMT+H+i
        {ppm(kGgk1 - kCO - kRep127N - kH2O - kNH3, 1), 100, "p-C8H15[15N1]-CO-H2O-NH3/1.0ppm",
         {kGgk1 - kCO - kRep127N - kH2O - kNH3}},
        {ppm(kGgk1 - kCO - kRep126, 1), 100, "p-C8H15N-CO/1.0ppm", {kGgk1 - kCO - kRep126}}}},
      {"GGK", 0, "1/0,G,iTRAQ", 0, {{ppm(kItraq114, 1), 100, "r[iTRAQ114]/1.0ppm", {kItraq114}}}},
      // Da mode, and several labels on one peak in the engine's order.
      {"GGK", 0, "1/0,G,TMT", 0.4,
       {{127.128, 100, "r[TMT127C]/-0.0031,r[TMT127N]/0.0032", {kTmt127C, kTmt127N}}}},
  };
  runTable<PlainScratch>(table, [](AnnotatorContext& ctx, PlainScratch& s, const RecordRow& row) {
    return testing::plainRecord(ctx, s, row.sequence, row.charge, row.mods);
  });
}

TEST(MzpafFamilies, GlycopeptideLabels) {
  const double y0 = kAvnk + kProton, y8 = kN + kK + kT + kQ + kP + kS + kV + kR + kH2O + kProton;
  const double c8h7o3 = 8 * 12.0 + 7 * kHydrogen + 3 * kOxygen - kElectron;  // charged as written
  const std::vector<RecordRow> table = {
      {"AVNKTQPSVR", 2, "1/2,N,G:G2H5", 0,
       {{ppm(kHexNAc + kProton - kH2O, 1), 100, "r[HexNAc]-H2O/1.0ppm", {kHexNAc + kProton - kH2O}},
        {ppm(kHexNAc + kProton, 1), 100, "r[HexNAc]/1.0ppm", {kHexNAc + kProton}},
        {ppm(kA + kV + kN + kProton, 1), 100, "b3-C46H76N2O35/1.0ppm", {kA + kV + kN + kProton}},
        {ppm(kHexNAc + kHex + kProton, 1), 100, "r[HexNAc(1)Hex(1)]/1.0ppm", {kHexNAc + kHex + kProton}},
        {ppm((y0 + kHexNAc + kProton) / 2, 1), 100, "p-C38H63NO30^2/1.0ppm", {(y0 + kHexNAc + kProton) / 2}},
        {ppm((y0 + kHexNAc + kProton + kIso) / 2, 1), 60, "p-C38H63NO30+i^2/1.0ppm", {(y0 + kHexNAc + kProton + kIso) / 2}},
        {ppm(y0 + kHexNAc, 1), 100, "p-C38H63NO30/1.0ppm", {y0 + kHexNAc}},
        {ppm(kA + kV + kN + kHexNAc + kProton, 1), 100, "b3-C38H63NO30/1.0ppm", {kA + kV + kN + kHexNAc + kProton}},
        {ppm(y8, 1), 100, "y8-C46H76N2O35/1.0ppm", {y8}},
        {ppm(c8h7o3, 1), 100, "f{C8H7O3}/1.0ppm", {c8h7o3}},
        {ppm(kAvnk + kGlycan + kProton, 1), 100, "p/1.0ppm", {kAvnk + kGlycan + kProton}}}},
      {"AVNKTQPSVR", 2, "2/0,A,TMT/2,N,G:G2H5", 0,
       {{ppm(kAvnk + kGlycan + kTmt + kProton - kCO - kRep126, 1), 100, "p-C8H15N-CO/1.0ppm",
         {kAvnk + kGlycan + kTmt + kProton - kCO - kRep126}}}},
  };
  runTable<GlycoScratch>(table, [](AnnotatorContext& ctx, GlycoScratch& s, const RecordRow& row) {
    return testing::glycoRecord(ctx, s.ions, row.sequence, row.charge, row.mods);
  });
}

}  // namespace
}  // namespace velmora
