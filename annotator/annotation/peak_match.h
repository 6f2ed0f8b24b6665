#pragma once
// Deviation of a peak from a theoretical m/z, the tolerance test, and a search of the record's
// peaks by m/z that visits the matching peaks in peak-index order.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/annotator_context.h"
#include "library/spectrum_record.h"

namespace velmora {

// P - T in Da, ((P - T) / T) x 1000000 in ppm.
inline double deviation(const AnnotatorContext& ctx, double observed, double theoretical) {
  return ctx.tolerance.deviation(observed, theoretical);
}

// A NaN deviation never matches.
inline bool withinTolerance(const AnnotatorContext& ctx, double d) {
  return ctx.tolerance.accepts(d);
}

// A peak within tolerance of an ion: the ion's place among its code's ions.
struct IonMatch {
  uint32_t ion;
  int pos;
  double d;
};

// Peak positions by m/z with their m/z values side by side, so a search reads one compact array.
struct MzOrder {
  std::vector<int> pos;
  std::vector<double> mz;
  std::vector<uint32_t> rank;  // by peak position: its place in m/z order (kNoRank for NaN)
  static constexpr uint32_t kNoRank = UINT32_MAX;
  // Buckets of equal width over the m/z range: bucket_start[b] is the first peak whose bucket
  // is b or higher, so a search starts next to its answer.
  std::vector<uint32_t> bucket_start;
  double low = 0.0, scale = 0.0;
  double last_bucket = 0.0;  // bucket_start.size() - 1, set with bucket_start

  size_t bucketOf(double x) const {
    const double b = (x - low) * scale;
    if (!(b > 0.0)) return 0;
    return b >= last_bucket ? bucket_start.size() - 1 : static_cast<size_t>(b);
  }
  // When marked (markOccupiedSlices): one bit per slice of the m/z range, set where a peak lies
  // (about 64 slices a peak), which tells without a search that a window holds no peak.
  std::vector<uint64_t> occupied;
  double high = 0.0, slice_scale = 0.0;
  double last_slice = 0.0;  // occupied.size() * 64 - 1, set with occupied

  size_t sliceOf(double x) const {
    const double s = (x - low) * slice_scale;
    if (!(s > 0.0)) return 0;
    return s >= last_slice ? occupied.size() * 64 - 1 : static_cast<size_t>(s);
  }
  // False only when no peak lies in [lo, hi].
  bool mayHold(double lo, double hi) const {
    if (occupied.empty() || std::isnan(lo) || std::isnan(hi)) return true;
    if (hi < low || lo > high) return false;
    const size_t a = sliceOf(lo), b = sliceOf(hi);
    const size_t first = a / 64, last = b / 64;
    if (last - first > 2) return true;  // a wide window: the search decides
    // The slices from a on in the first word, up to b in the last, all of a word between.
    const uint64_t from_a = ~uint64_t{0} << (a % 64);
    const uint64_t to_b = ~uint64_t{0} >> (63 - b % 64);
    if (first == last) return (occupied[first] & from_a & to_b) != 0;
    return (occupied[first] & from_a) != 0 || (occupied[last] & to_b) != 0 ||
           (last - first == 2 && occupied[first + 1] != 0);
  }
  // The peaks (in m/z order) whose m/z lies in [lo, hi], as [first, last).
  std::pair<size_t, size_t> range(double lo, double hi) const {
    const size_t first = lowerBound(lo);
    size_t last = first;
    while (last < mz.size() && mz[last] <= hi) ++last;
    return {first, last};
  }
  // Whether a peak lies in [lo, hi].
  bool holds(double lo, double hi) const {
    if (!mayHold(lo, hi)) return false;
    const size_t first = lowerBound(lo);
    return first < mz.size() && mz[first] <= hi;
  }
  // The same, when lo lies above the peak at place `below` in m/z order: the search walks up
  // from there (a window just above a labelled peak is a step or two away).
  bool holdsAbove(size_t below, double lo, double hi) const {
    constexpr int kSteps = 4;
    size_t i = below + 1;
    for (int step = 0; step < kSteps && i < mz.size() && mz[i] < lo; ++step) ++i;
    if (i < mz.size() && mz[i] < lo) return holds(lo, hi);
    return i < mz.size() && mz[i] <= hi;
  }
  // The first peak (in m/z order) whose m/z is not below x.
  size_t lowerBound(double x) const {
    if (bucket_start.empty())
      return static_cast<size_t>(std::lower_bound(mz.begin(), mz.end(), x) - mz.begin());
    size_t i = bucket_start[bucketOf(x)];
    // The first step taken without a branch on the values: with eight buckets a peak, a
    // second step is rare, so the loop's test is then predicted.
    if (i < mz.size()) i += mz[i] < x ? 1 : 0;
    while (i < mz.size() && mz[i] < x) ++i;
    return i;
  }
};
// Fills the order of the record's peaks by m/z (NaN m/z left out) into reused buffers.
void fillPeakMzOrder(const SpectrumRecord& r, MzOrder& order);
// Sets the occupied slices of a filled order, for a path whose searches mostly find nothing.
void markOccupiedSlices(MzOrder& order);

// Calls visit(position, deviation) for every peak within tolerance of T, in peak order.
template <class Visit>
void forEachMatchingPeak(const MzOrder& order, const AnnotatorContext& ctx, double theoretical,
                         Visit&& visit);

// Calls visit(i, position, deviation) for every ion i < count (at m/z mz_of(i)) and every peak
// within tolerance of it: the visits forEachMatchingPeak makes ion after ion, in that order.
// The ions with a peak in their window are listed first, into `found`, without a branch on
// whether an ion has one (most have none, in no order a branch could learn); then their peaks
// are visited.
template <class MzOf, class Visit>
void forEachIonMatch(const MzOrder& order, const AnnotatorContext& ctx, uint32_t count, MzOf&& mz_of,
                     std::vector<std::pair<uint32_t, uint32_t>>& found, Visit&& visit);

// ---- implementation ----

namespace match_detail {

// The peaks of m/z order [first, last) visited in peak order, each with its own deviation. Kept
// out of line: most searches find no peak and end before this.
template <class Visit>
[[gnu::noinline]] void visitInPeakOrder(const MzOrder& order, const Tolerance& tolerance,
                                        double theoretical, size_t first, size_t last,
                                        Visit& visit) {
  struct Hit {
    int pos;
    double mz;
  };
  Hit found[64];
  std::vector<Hit> more;
  Hit* begin = found;
  Hit* end = found;
  if (last - first <= 64) {
    for (size_t i = first; i < last; ++i) *end++ = {order.pos[i], order.mz[i]};
  } else {
    for (size_t i = first; i < last; ++i) more.push_back({order.pos[i], order.mz[i]});
    begin = more.data();
    end = more.data() + more.size();
  }
  std::sort(begin, end, [](const Hit& a, const Hit& b) { return a.pos < b.pos; });
  for (Hit* h = begin; h != end; ++h) {
    const double d = tolerance.deviation(h->mz, theoretical);
    if (tolerance.accepts(d)) visit(h->pos, d);
  }
}

}  // namespace match_detail

template <class Visit>
void forEachMatchingPeak(const MzOrder& order, const AnnotatorContext& ctx, double theoretical,
                         Visit&& visit) {
  const Tolerance& tolerance = ctx.tolerance;
  if (!tolerance.searchable() || std::isnan(theoretical)) return;
  const Tolerance::Window window = tolerance.window(theoretical);
  const auto [first, last] = order.range(window.lo, window.hi);
  if (last == first) return;
  match_detail::visitInPeakOrder(order, tolerance, theoretical, first, last, visit);
}

template <class MzOf, class Visit>
void forEachIonMatch(const MzOrder& order, const AnnotatorContext& ctx, uint32_t count, MzOf&& mz_of,
                     std::vector<std::pair<uint32_t, uint32_t>>& found, Visit&& visit) {
  const Tolerance& tolerance = ctx.tolerance;
  if (!tolerance.searchable()) return;
  const std::vector<double>& mz = order.mz;
  found.resize(count);
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // A NaN m/z gives a NaN window, in which no peak lies.
    const Tolerance::Window window = tolerance.window(mz_of(i));
    const size_t first = order.lowerBound(window.lo);
    found[n] = {i, static_cast<uint32_t>(first)};
    n += first < mz.size() && mz[first] <= window.hi ? 1 : 0;
  }
  for (uint32_t k = 0; k < n; ++k) {
    // Named apart, not bound: a lambda below takes `i`, which clang 14 refuses of a binding.
    const uint32_t i = found[k].first;
    const uint32_t first = found[k].second;
    const double theoretical = mz_of(i);
    const double hi = tolerance.window(theoretical).hi;
    size_t last = first;
    while (last < mz.size() && mz[last] <= hi) ++last;
    auto visit_ion = [&](int pos, double d) { visit(i, pos, d); };
    match_detail::visitInPeakOrder(order, tolerance, theoretical, first, last, visit_ion);
  }
}

}  // namespace velmora
