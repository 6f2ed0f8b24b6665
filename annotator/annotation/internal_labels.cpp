#include "annotation/internal_labels.h"

#include <algorithm>
#include <cmath>

#include "annotation/record_budget.h"
#include "ions/walk_order.h"

namespace velmora {

void matchInternalPieces(const SpectrumRecord& r, const AnnotatorContext& ctx, const ObservedIons& seen,
                         const std::vector<int>& open_peaks, PlainIons& ions, std::vector<IonMatch>& matches) {
  addPlainInternalFragments(r, ctx, ions);
  matches.clear();
  if (open_peaks.empty()) return;
  const Tolerance& tolerance = ctx.tolerance;
  // Each piece walks the open peaks from the first and stops at the first one above its
  // window; when they are in ascending m/z the walk can start at the window.
  bool ascending = tolerance.value >= 0.0 && std::isfinite(tolerance.value);
  for (size_t k = 1; ascending && k < open_peaks.size(); ++k)
    ascending = r.peaks[static_cast<size_t>(open_peaks[k - 1])].peak_mz <=
                r.peaks[static_cast<size_t>(open_peaks[k])].peak_mz;
  const std::vector<TheoreticalIon>& pieces = ions.code(PlainCode::kInternal);
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    const TheoreticalIon& ion = pieces[i];
    // A piece that reaches the C-terminal end may be the y ion of the same residues instead;
    // a y ion seen more than half as intense explains the peak better.
    const int y_number = ions.fragments[ion.kind.fragment].y_number;
    const int64_t y_intensity = y_number ? seen.flags.get(Series::kY, 1, y_number) : 0;
    size_t k = 0;
    if (ascending && ion.mz > 0.0) {
      const double low = tolerance.window(ion.mz).lo;
      k = static_cast<size_t>(
          std::partition_point(open_peaks.begin(), open_peaks.end(),
                               [&](int pos) { return r.peaks[static_cast<size_t>(pos)].peak_mz < low; }) -
          open_peaks.begin());
    }
    for (; k < open_peaks.size(); ++k) {
      const int pos = open_peaks[k];
      const Peak& peak = r.peaks[static_cast<size_t>(pos)];
      const double d = tolerance.deviation(peak.peak_mz, ion.mz);
      if (d > tolerance.value) break;
      if (!tolerance.accepts(d)) continue;
      if (y_intensity != 0 && y_intensity < 2 * peak.peak_intensity) continue;
      checkBudget(matches.size(), kMaxMatchesPerRecord, "matches");
      matches.push_back({i, pos, d});
    }
  }
  orderMatches(matches, pieces, [&](const TheoreticalIon& a, const TheoreticalIon& b) {
    return compareNames(ions, a.kind, b.kind);
  }, ions.match_runs);
}

}  // namespace velmora
