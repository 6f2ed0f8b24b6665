// The shortcuts that leave an ion or an isotope search out when no peak can be near enough
// (the glycopeptide walk's window test, the first-isotope bounds of both paths) must never
// change a label. Random records, with peaks put at and around their ions' first isotopes
// anywhere within the tolerance, are annotated with and without the shortcuts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "test_support/glyco_record.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Peaks = std::vector<std::pair<double, int64_t>>;

struct Unit {
  const char* name;
  bool ppm;
  double tolerance;
};
constexpr Unit kUnits[] = {{"20 ppm", true, 20.0}, {"0.4 Da", false, 0.4}, {"0.02 Da", false, 0.02}};

void setUnit(AnnotatorContext& ctx, const Unit& u) {
  ctx.tolerance.ppm = u.ppm ? 1 : 0;
  ctx.tolerance.value = u.tolerance;
  ctx.tolerance_unit = u.ppm ? "ppm" : "";
}

// Peaks near the given ions (m/z, charge): on the ion itself now and then, on its first and
// second isotope at a deviation anywhere up to the tolerance, and noise between; ascending in
// m/z, except now and then.
Peaks randomPeaks(std::mt19937& random, const std::vector<std::pair<double, int>>& ions, const Unit& u) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto off = [&](double mz) {
    const double half = u.ppm ? mz * u.tolerance * 1e-6 : u.tolerance;
    return (2.0 * unit(random) - 1.0) * half * 1.02;  // a little beyond the edge too
  };
  auto intensity = [&] { return static_cast<int64_t>(1 + unit(random) * 10000); };
  Peaks peaks;
  for (int n = 0; n < 40 && !ions.empty(); ++n) {
    const auto& [mz, z] = ions[static_cast<size_t>(unit(random) * static_cast<double>(ions.size())) % ions.size()];
    if (!(mz > 0.0) || z == 0) continue;
    const double step = 1.00336 / std::abs(z);
    if (unit(random) < 0.3) peaks.emplace_back(mz + off(mz), intensity());
    peaks.emplace_back(mz + step + off(mz + step), intensity());
    if (unit(random) < 0.5) peaks.emplace_back(mz + 2 * step + off(mz + 2 * step), intensity());
  }
  for (int n = 0; n < 20; ++n) peaks.emplace_back(100.0 + unit(random) * 1900.0, intensity());
  std::sort(peaks.begin(), peaks.end());
  if (unit(random) < 0.125) std::shuffle(peaks.begin(), peaks.end(), random);
  return peaks;
}

struct Case {
  const char* sequence;
  int charge;
  const char* mods;
};

TEST(Prefilters, GlycopeptideLabelsTheSameWithoutThem) {
  const Case records[] = {{"AVNKTQPSVR", 2, "1/2,N,G:G2H5"},
                          {"PEPTIDEK", 3, "1/3,T,G:G2HS"},
                          {"LCNGSK", 1, "2/1,C,CAM/2,N,G:G2H3F"}};
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  std::mt19937 random(20270102);
  for (const Unit& u : kUnits) {
    setUnit(ctx, u);
    for (const Case& c : records) {
      GlycoScratch with, without;
      without.prefilters = false;
      SpectrumRecord r = testing::glycoRecord(ctx, with.ions, c.sequence, c.charge, c.mods);
      SpectrumRecord q = testing::glycoRecord(ctx, without.ions, c.sequence, c.charge, c.mods);
      ASSERT_FALSE(with.ions.ions.empty()) << c.sequence;
      std::vector<std::pair<double, int>> ions;
      for (const GlycoIon& ion : with.ions.ions) ions.emplace_back(ion.mz, ion.charge);
      for (int round = 0; round < 25; ++round) {
        const Peaks peaks = randomPeaks(random, ions, u);
        EXPECT_EQ(testing::annotatedLabels(r, ctx, with, peaks), testing::annotatedLabels(q, ctx, without, peaks))
            << c.sequence << " " << u.name << " round " << round;
      }
    }
  }
}

TEST(Prefilters, PlainLabelsTheSameWithoutThem) {
  const Case records[] = {{"PEPSIDEK", 2, "0"}, {"GASAKLMCR", 3, "2/7,M,Oxidation/8,C,CAM"}};
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  std::mt19937 random(1013);
  for (const Unit& u : kUnits) {
    setUnit(ctx, u);
    for (const Case& c : records) {
      PlainScratch with, without;
      without.prefilters = false;
      SpectrumRecord r = testing::plainRecord(ctx, with, c.sequence, c.charge, c.mods);
      SpectrumRecord q = testing::plainRecord(ctx, without, c.sequence, c.charge, c.mods);
      std::vector<std::pair<double, int>> ions;
      for (const auto& code : with.ions.codes)
        for (const TheoreticalIon& ion : code) ions.emplace_back(ion.mz, ion.kind.charge);
      ASSERT_FALSE(ions.empty()) << c.sequence;
      for (int round = 0; round < 25; ++round) {
        const Peaks peaks = randomPeaks(random, ions, u);
        EXPECT_EQ(testing::annotatedLabels(r, ctx, with, peaks), testing::annotatedLabels(q, ctx, without, peaks))
            << c.sequence << " " << u.name << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace velmora
