// The mzPAF writing of losses and gains: the standard's names of common losses, counts for
// repeats, alphanumeric order, gains with "+", anything else as a formula in C, H order.

#include <gtest/gtest.h>

#include "annotation/mzpaf_label.h"
#include "chemistry/formula.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

TEST(MzpafDelta, CommonLossesByTheStandardsNamesInOrder) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  const struct {
    const char* delta;  // signed counts
    const char* mzpaf;
  } cases[] = {
      {"H-2O-1", "-H2O"},
      {"H-4O-2", "-2H2O"},
      {"H-3N-1", "-NH3"},
      {"H-5N-1O-1", "-H2O-NH3"},
      {"H-3P-1O-4", "-H3PO4"},
      {"H-1P-1O-3", "-HPO3"},
      {"C-1H-4O-1S-1", "-CH4OS"},  // oxidised methionine
      {"C-2H-5N-1O-1S-1", "-C2H5NOS"},
      {"C1H-2", "+C-2H"},          // a gain and a loss, in alphanumeric order
      {"C-8H-13N-1O-5", "-C8H13NO5"},  // a HexNAc unit: no common loss
      {"C-1H-6O-3", "-CH6O3"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const Composition delta = parseKnownFormula(c.delta, ctx.tables().symbols);
    std::string out;
    appendMzpafDelta(out, delta, ctx.tables().symbols);
    EXPECT_EQ(out, c.mzpaf) << c.delta;
  }
}

}  // namespace
}  // namespace velmora
