#include "annotation/isotope_prefilter.h"

#include <cmath>

namespace velmora {

bool mayFindFirstIsotope(const MzOrder& peaks, const Tolerance& tolerance, const ShiftRange& range,
                         double mono_mz, double slack, int z) {
  if (z <= 0 || !range.bounded || !tolerance.searchable() || !(tolerance.value >= 0.0)) return true;
  if (!range.any) return false;  // no +1 isotope: the envelope ends at its monoisotopic entry
  // Entry 1 is a mean summed in floating point; 1e-6 is far beyond its rounding at any mass.
  constexpr double kEntryRounding = 1e-6;
  const double low = mono_mz - slack + range.low / z - kEntryRounding;
  const double high = mono_mz + slack + range.high / z + kEntryRounding;
  if (!(low > 0.0) || !(high >= low)) return true;
  return peaks.holds(tolerance.window(low).lo, tolerance.window(high).hi);
}

bool mayFindIsotopePeak(const MzOrder& peaks, const AnnotatorContext& ctx, double electron_mass_signed,
                        const Composition& formula, int z, double reference) {
  if (z <= 0) return true;
  if (formula.empty() || formula.hasNegative()) return false;  // no envelope to search
  const double mono_mz = (compositionMass(formula, ctx.tables().symbols) - z * electron_mass_signed) / z;
  // The search begins above the entry the reference stands for: entry 0 only when it lies
  // within tolerance of the reference.
  if (!ctx.tolerance.accepts(ctx.tolerance.deviation(reference, mono_mz)) || !(mono_mz > 0.0)) return true;
  return mayFindFirstIsotope(peaks, ctx.tolerance, ctx.tables().first_isotope.of(formula), mono_mz, 0.0, z);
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
