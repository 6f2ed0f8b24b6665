// The order of the matches of a list of ions: by the ions' walking order (m/z, then name, then
// entry), each ion's matches as found, of an ion entered twice only the later entry's matches;
// against the plain definition (a stable sort of the matches one by one) on random lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ions/walk_order.h"

namespace velmora {
namespace {

struct Ion {
  double mz;
  std::string name;
};
struct Match {
  uint32_t ion;
  int pos;
  bool operator==(const Match&) const = default;
};

std::vector<Match> byDefinition(std::vector<Match> matches, const std::vector<Ion>& ions) {
  std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
    if (a.ion == b.ion) return false;
    const Ion& x = ions[a.ion];
    const Ion& y = ions[b.ion];
    return walksBefore(x.mz, a.ion, y.mz, b.ion, [&] { return x.name.compare(y.name); });
  });
  std::vector<Match> kept;
  for (size_t i = 0; i < matches.size();) {
    size_t j = i;
    const Ion& ion = ions[matches[i].ion];
    while (j < matches.size() && ions[matches[j].ion].mz == ion.mz && ions[matches[j].ion].name == ion.name) ++j;
    for (size_t k = i; k < j; ++k)
      if (matches[k].ion == matches[j - 1].ion) kept.push_back(matches[k]);
    i = j;
  }
  return kept;
}

TEST(OrderMatches, AsTheStableSortOfTheMatches) {
  std::mt19937 rng(23);
  std::vector<MatchRun> runs;
  for (int round = 0; round < 3000; ++round) {
    // Few m/z values and names, so that equal m/z, equal names and entries twice are common.
    std::vector<Ion> ions(1 + rng() % 12);
    for (Ion& ion : ions) ion = {100.0 + static_cast<double>(rng() % 4), std::string(1, static_cast<char>('a' + rng() % 3))};
    std::vector<Match> matches;
    const int n = static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) {
      // Mostly in runs of one ion, sometimes an ion again after others.
      const uint32_t ion = k > 0 && rng() % 3 != 0 ? matches.back().ion : static_cast<uint32_t>(rng() % ions.size());
      matches.push_back({ion, k});
    }
    const std::vector<Match> expected = byDefinition(matches, ions);
    orderMatches(matches, ions, [](const Ion& a, const Ion& b) { return a.name.compare(b.name); }, runs);
    ASSERT_EQ(matches, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora
