#include "annotation/internal_labels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "annotation/peak_match.h"
#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

namespace {

// A peak may take an internal-fragment label while it has no label yet or only internal ones.
// Only internal labels are written in this pass, so the set of such peaks does not change.
bool open(const Peak& p) {
  return p.peak_annotation.size() == 1 || p.peak_annotation.find("Int") != std::string::npos;
}

// First position in `peaks` (positions in ascending m/z) that may lie within tolerance of T.
size_t firstCandidate(const SpectrumRecord& r, const AnnotatorContext& ctx,
                      const std::vector<int>& peaks, double theoretical) {
  double half = ctx.use_ppm ? theoretical * ctx.tolerance / ctx.ppm_scale : ctx.tolerance;
  half = half * 1.000001 + 1e-9;
  const double low = theoretical - half;
  const auto below = [&](int pos) { return r.peaks[static_cast<size_t>(pos)].peak_mz < low; };
  return static_cast<size_t>(std::partition_point(peaks.begin(), peaks.end(), below) -
                             peaks.begin());
}

}  // namespace

int labelInternalFragments(SpectrumRecord& r, AnnotatorContext& ctx, int code) {
  // The open peaks in index order. Each fragment walks them from the first and stops at the
  // first one above its window; when they are in ascending m/z (as libraries are written)
  // the walk can start at the window, with the same result.
  std::vector<int> open_peaks;
  for (size_t pos = 0; pos < r.peaks.size(); ++pos)
    if (open(r.peaks[pos])) open_peaks.push_back(static_cast<int>(pos));
  if (open_peaks.empty()) return 1;
  bool ascending = ctx.tolerance >= 0.0 && std::isfinite(ctx.tolerance);
  for (size_t k = 1; ascending && k < open_peaks.size(); ++k)
    ascending = r.peaks[static_cast<size_t>(open_peaks[k - 1])].peak_mz <=
                r.peaks[static_cast<size_t>(open_peaks[k])].peak_mz;

  for (const TheoIon& ion : r.theo_ions.ions(code)) {
    // A fragment that reaches the C-terminal end may be the y ion of the same residues'
    // number instead; a y ion seen more than half as intense explains the peak better.
    int64_t y_intensity = 0;
    if (auto n = r.internal_frag_names.find(ion.name); n != r.internal_frag_names.end())
      y_intensity = r.observed_flags.get(Series::kY, 1, n->second);

    size_t k = ascending && ion.mz > 0.0 ? firstCandidate(r, ctx, open_peaks, ion.mz) : 0;
    for (; k < open_peaks.size(); ++k) {
      Peak& peak = r.peaks[static_cast<size_t>(open_peaks[k])];
      const double d = deviation(ctx, peak.peak_mz, ion.mz);
      if (d > ctx.tolerance) break;
      if (!withinTolerance(ctx, d)) continue;
      if (y_intensity != 0 && y_intensity < 2 * peak.peak_intensity) continue;
      peak.peak_annotation += ",Int/";
      peak.peak_annotation += ion.name;
      peak.peak_annotation += deviationText(ctx, d);
    }
  }
  return 1;
}

}  // namespace velmora
