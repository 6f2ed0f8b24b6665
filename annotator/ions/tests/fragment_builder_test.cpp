// The negative-count test both ion builders take before entering a parent less a loss: cases
// worked out by hand (a water loss at either charge sign, a parent lacking the atoms, the loss
// taken twice, charge hydrogens without a symbol or above every formula's width), and random
// parents and losses against the count summed atom by atom, by both the general test and the
// fast one for parents without negative counts.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ions/fragment_builder.h"

namespace velmora {
namespace {

// Symbol ids of the cases: carbon, hydrogen, oxygen.
constexpr int kCarbonId = 0, kHydrogenId = 1, kOxygenId = 2;

Composition countsOf(std::initializer_list<std::pair<int, int>> ids) {
  Composition c;
  for (const auto& [id, n] : ids) c.add(id, n);
  return c;
}

LossRow lossRowOf(const Composition& formula) {
  LossRow row;
  row.formula = formula;
  for (int id = 0; id < formula.width; ++id)
    if (formula.counts[id] < 0) row.removes.push_back(id);
  return row;
}

// Whether base + times x loss with h more atoms of `hydrogen` holds a negative count, atom by atom.
bool summedNegative(const Composition& base, const Composition& loss, int times, int hydrogen, int h) {
  for (int id = 0; id < kMaxSymbols; ++id) {
    int64_t n = static_cast<int64_t>(base.counts[id]) + static_cast<int64_t>(loss.counts[id]) * times;
    if (id == hydrogen) n += h;
    if (n < 0) return true;
  }
  return false;
}

TEST(SumSign, CasesWorkedByHand) {
  const Composition water_loss = countsOf({{kHydrogenId, -2}, {kOxygenId, -1}});
  struct Case {
    const char* what;
    Composition base;
    int times, hydrogen, h;
    bool negative;
  };
  const std::vector<Case> cases = {
      {"H2O less water, one proton added", countsOf({{kHydrogenId, 2}, {kOxygenId, 1}}), 1, kHydrogenId, 1, false},
      {"H2O less water, one proton taken (negative record)", countsOf({{kHydrogenId, 2}, {kOxygenId, 1}}), 1, kHydrogenId, -1, true},
      {"H3O less water, one proton taken", countsOf({{kHydrogenId, 3}, {kOxygenId, 1}}), 1, kHydrogenId, -1, false},
      {"no oxygen to lose, whatever the charge", countsOf({{kCarbonId, 2}, {kHydrogenId, 6}}), 1, kHydrogenId, 3, true},
      {"one oxygen, water taken twice", countsOf({{kCarbonId, 2}, {kHydrogenId, 8}, {kOxygenId, 1}}), 2, kHydrogenId, 2, true},
      {"two oxygens, water taken twice", countsOf({{kCarbonId, 2}, {kHydrogenId, 4}, {kOxygenId, 2}}), 2, kHydrogenId, 0, false},
      {"charge hydrogens without a symbol are not counted", countsOf({{kHydrogenId, 2}, {kOxygenId, 1}}), 1, -1, -5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SumSign(c.base, water_loss, c.times, c.hydrogen).negativeWith(c.h), c.negative) << c.what;
    EXPECT_EQ(SumSign::ofNonNegative(c.base, lossRowOf(water_loss), c.times, c.hydrogen).negativeWith(c.h),
              c.negative)
        << c.what;
  }
  // Charge hydrogens on a symbol above both widths: only their own count decides.
  const Composition oxygen_loss = countsOf({{kOxygenId, -1}});
  const Composition parent = countsOf({{kCarbonId, 1}, {kOxygenId, 1}});
  constexpr int kHigh = 9;
  EXPECT_FALSE(SumSign(parent, oxygen_loss, 1, kHigh).negativeWith(2));
  EXPECT_TRUE(SumSign(parent, oxygen_loss, 1, kHigh).negativeWith(-1));
  EXPECT_TRUE(SumSign::ofNonNegative(parent, lossRowOf(oxygen_loss), 1, kHigh).negativeWith(-1));
}

TEST(SumSign, RandomPartsAgreeWithTheCountSummedAtomByAtom) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> symbol(0, 11), small(0, 4), loss_count(-3, 2), charge(-4, 4);
  for (int round = 0; round < 4000; ++round) {
    Composition base, loss;
    for (int k = small(random) + 1; k > 0; --k) base.add(symbol(random), small(random));
    for (int k = small(random) + 1; k > 0; --k) loss.add(symbol(random), loss_count(random));
    // One parent in four holds a negative count of its own (a composition a modification
    // subtracts from); the fast test is only for the others.
    const bool non_negative = round % 4 != 0;
    if (!non_negative) base.add(symbol(random), -1 - small(random));
    const int times = 1 + round % 3;
    const int hydrogen = round % 7 == 0 ? -1 : symbol(random);
    const int h = charge(random);
    const bool expected = hydrogen < 0 ? summedNegative(base, loss, times, -1, 0)
                                       : summedNegative(base, loss, times, hydrogen, h);
    const std::string at = "round " + std::to_string(round);
    EXPECT_EQ(SumSign(base, loss, times, hydrogen).negativeWith(h), expected) << at;
    if (non_negative && !base.hasNegative()) {
      EXPECT_EQ(SumSign::ofNonNegative(base, lossRowOf(loss), times, hydrogen).negativeWith(h), expected) << at;
    }
  }
}

}  // namespace
}  // namespace velmora
