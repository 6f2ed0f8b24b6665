#include "annotation/isotope_prefilter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velmora {

bool mayFindFirstIsotope(const MzOrder& peaks, const Tolerance& tolerance, const ShiftRange& range,
                         double mono_mz, double slack, int z, uint32_t labelled) {
  if (z <= 0 || !range.bounded || !tolerance.searchable() || !(tolerance.value >= 0.0)) return true;
  if (!range.any) return false;  // no +1 isotope: the envelope ends at its monoisotopic entry
  // Entry 1 is a mean summed in floating point; 1e-6 is far beyond its rounding at any mass.
  constexpr double kEntryRounding = 1e-6;
  const double low = mono_mz - slack + range.low / z - kEntryRounding;
  const double high = mono_mz + slack + range.high / z + kEntryRounding;
  if (!(low > 0.0) || !(high >= low)) return true;
  const double lo = tolerance.window(low).lo, hi = tolerance.window(high).hi;
  // Every peak at or below the labelled one in m/z order lies at or below its m/z.
  if (labelled != MzOrder::kNoRank && labelled < peaks.mz.size() && lo > peaks.mz[labelled])
    return peaks.holdsAbove(labelled, lo, hi);
  return peaks.holds(lo, hi);
}

bool mayFindIsotopePeak(const MzOrder& peaks, const AnnotatorContext& ctx, double electron_mass_signed,
                        const Composition& formula, int z, double reference, uint32_t labelled) {
  if (z <= 0) return true;
  if (formula.empty()) return false;  // no envelope to search
  // The mass (compositionMass's sum, in the same order), the sign of the counts and the
  // shifts of the elements, in one pass over the symbols present.
  const SymbolRegistry& symbols = ctx.tables().symbols;
  const FirstIsotopeShifts& shifts = ctx.tables().first_isotope;
  const int known = std::min(formula.width, symbols.known_count);
  double mass = 0.0;
  uint64_t atoms = 0;  // the symbols with a positive count
  for (uint64_t bits = formula.present_mask; bits != 0; bits &= bits - 1) {
    const int id = std::countr_zero(bits);
    const int32_t count = formula.counts[static_cast<size_t>(id)];
    if (count < 0) return false;  // no envelope to search
    if (id < known) mass += count * symbols.mass[static_cast<size_t>(id)];
    atoms |= uint64_t{count > 0} << id;
  }
  // The shifts of those elements, as include() takes them one by one in increasing id.
  ShiftRange range;
  range.bounded = (atoms & shifts.unbounded_mask) == 0;
  for (uint64_t bits = atoms & shifts.plus_one_mask; bits != 0; bits &= bits - 1) {
    const double shift = shifts.shift[static_cast<size_t>(std::countr_zero(bits))];
    range.low = range.any ? std::min(range.low, shift) : shift;
    range.high = range.any ? std::max(range.high, shift) : shift;
    range.any = true;
  }
  const double mono_mz = (mass - z * electron_mass_signed) / z;
  // The search begins above the entry the reference stands for: entry 0 only when it lies
  // within tolerance of the reference.
  if (!ctx.tolerance.accepts(ctx.tolerance.deviation(reference, mono_mz)) || !(mono_mz > 0.0)) return true;
  return mayFindFirstIsotope(peaks, ctx.tolerance, range, mono_mz, 0.0, z, labelled);
}

bool plausibleRatio(const RunSettings& ctx, int64_t labelled, int64_t isotope,
                    int32_t labelled_abundance, int32_t isotope_abundance) {
  if (isotope <= 0 || labelled_abundance <= 0 || isotope_abundance <= 0) return false;
  const double observed = static_cast<double>(labelled) / static_cast<double>(isotope);
  const double expected =
      static_cast<double>(labelled_abundance) / static_cast<double>(isotope_abundance);
  const double ratio = observed / expected;
  return ratio > 1.0 / ctx.isotope_ratio_limit && ratio < ctx.isotope_ratio_limit;
}

}  // namespace velmora
