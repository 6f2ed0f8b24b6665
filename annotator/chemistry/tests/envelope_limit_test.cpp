// The first peaks of an isotope envelope made alone are those of the whole envelope, bit for
// bit: the isotope post-pass makes only them unless its search goes further.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "chemistry/formula.h"
#include "chemistry/isotope_envelope.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EnvelopeLimit, FirstPeaksAreThoseOfTheWholeEnvelope) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  std::mt19937 rng(3);
  // Peptide-like ions from a few atoms to a 1000-residue protein, with S, P, Na, Fe and I.
  std::vector<std::string> formulas = {"H", "C2H5NO2", "C5H9NO4S", "HO3P", "C34H32N4O4Fe", "C6H10I"};
  for (int i = 0; i < 3000; ++i) {
    const int scale = 1 << (rng() % 11);
    formulas.push_back("C" + std::to_string(1 + rng() % (5 * scale)) + "H" + std::to_string(1 + rng() % (8 * scale)) +
                       "N" + std::to_string(rng() % (2 * scale)) + "O" + std::to_string(rng() % (2 * scale)) +
                       "S" + std::to_string(rng() % 4) + (rng() % 5 == 0 ? "P" : "") + (rng() % 9 == 0 ? "Fe" : ""));
  }
  for (const std::string& text : formulas) {
    const Composition c = parseKnownFormula(text, ctx.tables().symbols);
    IsotopeEnvelope whole, first;
    fillIsotopeEnvelope(ctx.tables().isotope_calculator, c, whole);
    for (int limit : {1, 2, 3, 5}) {
      fillIsotopeEnvelope(ctx.tables().isotope_calculator, c, first, limit);
      ASSERT_EQ(first.isotope_count, std::min(limit, whole.isotope_count)) << text;
      for (int k = 0; k < first.isotope_count; ++k) {
        ASSERT_TRUE(sameBits(first.isotope_mz[k], whole.isotope_mz[k])) << text << " peak " << k;
        ASSERT_EQ(first.isotope_abundance[k], whole.isotope_abundance[k]) << text << " peak " << k;
      }
    }
  }
}

}  // namespace
}  // namespace velmora
