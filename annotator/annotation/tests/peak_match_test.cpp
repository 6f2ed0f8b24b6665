#include "annotation/peak_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace velmora {
namespace {

SpectrumRecord withPeaks(const std::vector<double>& mzs) {
  SpectrumRecord r;
  for (double mz : mzs) r.peaks.push_back({mz, 2, {}, {}, false});
  return r;
}

bool peakWithin(const std::vector<double>& sorted, double lo, double hi) {
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), lo);
  return at != sorted.end() && *at <= hi;
}

// The occupied slices may only say "no peak" when the window truly holds none, and the search
// by bucket must find what a binary search finds, over clustered and spread peaks, windows at
// the range's ends and beyond it.
TEST(PeakMzOrder, SlicesAndBucketsAgreeWithAPlainSearch) {
  std::mt19937 random(7);
  const std::vector<std::vector<double>> spectra = {
      {100.0, 100.0, 100.0001, 100.5, 2000.0},
      {500.0, 500.00002},
      {}};
  std::vector<std::vector<double>> all = spectra;
  for (int n : {3, 180, 5000}) {
    std::uniform_real_distribution<double> spread(50.0, 4000.0);
    std::normal_distribution<double> cluster(800.0, 0.01);
    std::vector<double> mzs;
    for (int i = 0; i < n; ++i) mzs.push_back(i % 3 == 0 ? cluster(random) : spread(random));
    all.push_back(mzs);
  }
  for (const std::vector<double>& mzs : all) {
    SpectrumRecord r = withPeaks(mzs);
    MzOrder order;
    fillPeakMzOrder(r, order);
    markOccupiedSlices(order);
    std::vector<double> sorted = mzs;
    std::sort(sorted.begin(), sorted.end());
    std::uniform_real_distribution<double> where(0.0, 4100.0), width(0.0, 0.05);
    std::vector<std::pair<double, double>> windows = {
        {100.0, 100.0}, {99.99, 100.00001}, {2000.0, 2000.0}, {1999.0, 1999.5},
        {0.0, 49.0}, {4100.0, 5000.0}, {-1e300, 1e300}, {800.0, 800.0}};
    for (double mz : mzs) windows.push_back({mz - 1e-7, mz + 1e-7});
    for (int i = 0; i < 20000; ++i) {
      const double lo = where(random);
      windows.push_back({lo, lo + width(random)});
    }
    for (const auto& [lo, hi] : windows) {
      if (peakWithin(sorted, lo, hi)) {
        ASSERT_TRUE(order.mayHold(lo, hi)) << lo << " " << hi;
      }
      const size_t expected =
          static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), lo) - sorted.begin());
      ASSERT_EQ(order.lowerBound(lo), expected) << lo;
    }
  }
}

TEST(PeakMzOrder, UnmarkedOrOddWindowsAreSearched) {
  SpectrumRecord r = withPeaks({100.0, 200.0});
  MzOrder order;
  fillPeakMzOrder(r, order);
  EXPECT_TRUE(order.mayHold(150.0, 151.0));  // not marked: every window is searched
  markOccupiedSlices(order);
  EXPECT_FALSE(order.mayHold(150.0, 151.0));
  EXPECT_TRUE(order.mayHold(std::numeric_limits<double>::quiet_NaN(), 151.0));
  SpectrumRecord one = withPeaks({300.0});
  fillPeakMzOrder(one, order);
  markOccupiedSlices(order);  // a single m/z has no range to slice
  EXPECT_TRUE(order.mayHold(10.0, 11.0));
}

}  // namespace
}  // namespace velmora
