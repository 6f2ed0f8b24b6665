#include "annotation/first_isotope_bound.h"

#include <algorithm>
#include <cmath>

namespace velmora {



FirstIsotopeBound::FirstIsotopeBound(const IsotopeCalculator& calc, const SpectrumRecord& r) {
  kind.assign(calc.elements.size(), kNoPlusOne);
  shift.assign(calc.elements.size(), 0.0);
  for (size_t id = 0; id < calc.elements.size(); ++id) {
    const IsotopeCalculator::Element& el = calc.elements[id];
    if (!el.multi) continue;  // one isotope: mass only
    if (el.down > 0 || el.spans.size() < 2) {
      kind[id] = kUnbounded;
      continue;
    }
    const IsotopeSpan& one_atom = el.spans[1];
    auto term = [&](int position) -> const IsotopeTerm* {
      const int k = position - one_atom.first;
      return k >= 0 && k < one_atom.length ? &calc.pool[static_cast<size_t>(one_atom.offset + k)]
                                           : nullptr;
    };
    const IsotopeTerm* zero = term(0);
    if (zero == nullptr || zero->shift != 0.0) {
      kind[id] = kUnbounded;
      continue;
    }
    if (const IsotopeTerm* plus_one = term(1); plus_one != nullptr && plus_one->prob > 0.0) {
      kind[id] = kPlusOne;
      shift[id] = plus_one->shift / plus_one->prob;
    }
  }
  for (size_t k = 0; k < r.peaks.size() && ascending; ++k)
    ascending = !std::isnan(r.peaks[k].peak_mz) &&
                (k == 0 || r.peaks[k - 1].peak_mz <= r.peaks[k].peak_mz);
}

bool FirstIsotopeBound::mayFind(const SpectrumRecord& r, const AnnotatorContext& ctx,
                                const Composition& formula, int z, size_t position) const {
  if (z <= 0 || !(ctx.tolerance.value >= 0.0) || !std::isfinite(ctx.tolerance.value)) return true;
  double low_shift = 0.0, high_shift = 0.0;
  bool any = false;
  const int width = std::min<int>(formula.width, static_cast<int>(kind.size()));
  for (int id = 0; id < width; ++id) {
    if (!formula.present(id) || formula.counts[id] <= 0) continue;
    if (kind[static_cast<size_t>(id)] == kUnbounded) return true;
    if (kind[static_cast<size_t>(id)] != kPlusOne) continue;
    const double s = shift[static_cast<size_t>(id)];
    low_shift = any ? std::min(low_shift, s) : s;
    high_shift = any ? std::max(high_shift, s) : s;
    any = true;
  }
  if (!any) return false;  // no +1 isotope: the envelope ends at its monoisotopic entry

  // Entry 0 as the envelope gives it, and the reference test of the search for it: any other
  // reference isotope may start the search elsewhere.
  const double q0 = (compositionMass(formula, ctx.tables().symbols) - z * r.electron_mass_signed) / z;
  const double x = r.peaks[position].peak_mz;
  double d = q0 - x;
  if (ctx.tolerance.ppm) d = d / q0 * ctx.tolerance.ppm_scale;
  if (!(std::fabs(d) <= ctx.tolerance.value) || !(q0 > 0.0)) return true;

  // Where a peak inside the first isotope's window can lie, with a margin for rounding.
  constexpr double kMargin = 1e-6;
  const double q_low = q0 + low_shift / z, q_high = q0 + high_shift / z;
  const double t = ctx.tolerance.ppm ? ctx.tolerance.value / ctx.tolerance.ppm_scale : 0.0;
  const double low = ctx.tolerance.ppm ? q_low * (1.0 - t) - kMargin : q_low - ctx.tolerance.value - kMargin;
  const double high = ctx.tolerance.ppm ? q_high * (1.0 + t) + kMargin : q_high + ctx.tolerance.value + kMargin;
  for (size_t k = position + 1; k < r.peaks.size(); ++k) {
    const double mz = r.peaks[k].peak_mz;
    if (ascending && mz > high) break;
    if (mz >= low && mz <= high) return true;
  }
  return false;
}


bool plausibleRatio(const AnnotatorContext& ctx, int64_t labelled, int64_t isotope,
                    int32_t labelled_abundance, int32_t isotope_abundance) {
  if (isotope <= 0 || labelled_abundance <= 0 || isotope_abundance <= 0) return false;
  const double observed = static_cast<double>(labelled) / static_cast<double>(isotope);
  const double expected =
      static_cast<double>(labelled_abundance) / static_cast<double>(isotope_abundance);
  const double ratio = observed / expected;
  return ratio > 1.0 / ctx.isotope_ratio_limit && ratio < ctx.isotope_ratio_limit;
}


}  // namespace velmora
