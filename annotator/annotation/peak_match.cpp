#include "annotation/peak_match.h"

#include <algorithm>

namespace velmora {

namespace {

void sortedPositions(const SpectrumRecord& r, std::vector<int>& order) {
  order.clear();
  order.reserve(r.peaks.size());
  bool ascending = true;  // as libraries are written: nothing to sort then
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    if (std::isnan(r.peaks[i].peak_mz)) continue;
    if (!order.empty() && r.peaks[i].peak_mz < r.peaks[static_cast<size_t>(order.back())].peak_mz)
      ascending = false;
    order.push_back(static_cast<int>(i));
  }
  if (ascending) return;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return r.peaks[static_cast<size_t>(a)].peak_mz < r.peaks[static_cast<size_t>(b)].peak_mz;
  });
}

}  // namespace

void fillPeakMzOrder(const SpectrumRecord& r, MzOrder& order) {
  sortedPositions(r, order.pos);
  order.mz.clear();
  order.mz.reserve(order.pos.size());
  for (int pos : order.pos) order.mz.push_back(r.peaks[static_cast<size_t>(pos)].peak_mz);
  order.rank.assign(r.peaks.size(), MzOrder::kNoRank);
  for (size_t i = 0; i < order.pos.size(); ++i) order.rank[static_cast<size_t>(order.pos[i])] = static_cast<uint32_t>(i);
  // Eight buckets a peak: most buckets hold no peak or one, so a search starts at its answer
  // and its loops end at their first test, which the processor then predicts (with one bucket
  // a peak, clustered peaks made the loops' lengths vary). The bucket of an m/z never
  // decreases with it, so every peak before bucket_start[b] lies below any m/z of bucket b.
  order.bucket_start.clear();
  order.occupied.clear();
  if (order.mz.empty()) return;
  const double range = order.mz.back() - order.mz.front();
  const size_t buckets = 8 * order.mz.size() + 1;
  if (!std::isfinite(range) || !(range > 0.0)) return;
  order.low = order.mz.front();
  order.high = order.mz.back();
  order.scale = static_cast<double>(buckets) / range;
  // bucket_start[b] is the number of peaks in the buckets below b: each bucket's peaks
  // counted, then the counts summed up before it.
  order.bucket_start.assign(buckets + 1, 0);
  order.last_bucket = static_cast<double>(order.bucket_start.size() - 1);
  for (double mz : order.mz) ++order.bucket_start[order.bucketOf(mz)];
  uint32_t below = 0;
  for (uint32_t& start : order.bucket_start) {
    const uint32_t in_bucket = start;
    start = below;
    below += in_bucket;
  }
}

void markOccupiedSlices(MzOrder& order) {
  order.occupied.clear();
  if (order.bucket_start.empty()) return;  // no range to slice
  const size_t words = std::min<size_t>(order.mz.size() + 1, size_t{1} << 14);
  order.slice_scale = static_cast<double>(words * 64) / (order.high - order.low);
  order.occupied.assign(words, 0);
  order.last_slice = static_cast<double>(order.occupied.size() * 64 - 1);
  for (double mz : order.mz) {
    const size_t slice = order.sliceOf(mz);
    order.occupied[slice / 64] |= uint64_t{1} << (slice % 64);
  }
}

}  // namespace velmora
