#pragma once
// Deviation of a peak from a theoretical m/z, the tolerance test, and a search of the record's
// peaks by m/z that visits the matching peaks in peak-index order.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

// P - T in Da, ((P - T) / T) x 1000000 in ppm.
inline double deviation(const AnnotatorContext& ctx, double observed, double theoretical) {
  const double d = observed - theoretical;
  return ctx.use_ppm ? (d / theoretical) * ctx.ppm_scale : d;
}

// A NaN deviation never matches.
inline bool withinTolerance(const AnnotatorContext& ctx, double d) {
  return std::fabs(d) <= ctx.tolerance;
}

// Positions (into record.peaks) of the peaks ordered by m/z, NaN m/z left out.
std::vector<int> sortPeaksByMz(const SpectrumRecord& r);

// Calls visit(position, deviation) for every peak within tolerance of T, in peak order.
template <class Visit>
void forEachMatchingPeak(const SpectrumRecord& r, const std::vector<int>& by_mz,
                         const AnnotatorContext& ctx, double theoretical, Visit&& visit);

// "/%.1f" and the unit: the deviation part of every label.
std::string deviationText(const AnnotatorContext& ctx, double d);

// ---- implementation ----

template <class Visit>
void forEachMatchingPeak(const SpectrumRecord& r, const std::vector<int>& by_mz,
                         const AnnotatorContext& ctx, double theoretical, Visit&& visit) {
  if (!(std::fabs(ctx.tolerance) < 1e300) || std::isnan(theoretical)) return;
  // A generous window around T; the exact test below decides.
  double half = ctx.use_ppm ? std::fabs(theoretical) * ctx.tolerance / ctx.ppm_scale
                            : ctx.tolerance;
  half = half * 1.000001 + 1e-9;
  const double lo = theoretical - half, hi = theoretical + half;
  size_t a = 0, b = by_mz.size();
  while (a < b) {
    const size_t mid = (a + b) / 2;
    if (r.peaks[static_cast<size_t>(by_mz[mid])].peak_mz < lo)
      a = mid + 1;
    else
      b = mid;
  }
  int found[64];
  int count = 0;
  std::vector<int> more;
  for (size_t i = a; i < by_mz.size(); ++i) {
    const int pos = by_mz[i];
    if (r.peaks[static_cast<size_t>(pos)].peak_mz > hi) break;
    if (count < 64)
      found[count++] = pos;
    else
      more.push_back(pos);
  }
  if (count == 0) return;
  std::vector<int> all;
  int* begin = found;
  int* end = found + count;
  if (!more.empty()) {
    all.assign(found, found + count);
    all.insert(all.end(), more.begin(), more.end());
    begin = all.data();
    end = all.data() + all.size();
  }
  std::sort(begin, end);
  for (int* p = begin; p != end; ++p) {
    const double d = deviation(ctx, r.peaks[static_cast<size_t>(*p)].peak_mz, theoretical);
    if (withinTolerance(ctx, d)) visit(*p, d);
  }
}

}  // namespace velmora
