// The isotope search of one ion for the glycopeptide matcher: the peaks of its heavier isotopes
// (13C and the like), filed as candidates under the candidate monoisotopic peak they belong to.

#include "annotation/isotope_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "annotation/isotope_labels.h"
#include "annotation/isotope_window.h"
#include "annotation/peak_match.h"

namespace velmora {

namespace {

// First position from `scan` on that a walk upwards to isotope m/z q would not pass over as
// lying below its window. With the peaks in ascending m/z every earlier peak lies below, so
// the walk may start there; otherwise it starts at `scan`.
size_t windowStart(const SpectrumRecord& r, const AnnotatorContext& ctx, size_t scan, double q) {
  if (!r.peak_order_ready || !r.peaks_ascending || !(q > 0.0) ||
      !(std::fabs(ctx.tolerance) < 1e300))
    return scan;
  double half = ctx.use_ppm ? q * std::fabs(ctx.tolerance) / ctx.ppm_scale : std::fabs(ctx.tolerance);
  half = half * 1.000001 + 1e-9;  // generous: the exact test is made while walking
  const double lo = q - half;
  auto first = std::lower_bound(r.peaks.begin() + static_cast<std::ptrdiff_t>(std::min(scan, r.peaks.size())),
                                r.peaks.end(), lo,
                                [](const Peak& p, double value) { return p.peak_mz < value; });
  return static_cast<size_t>(first - r.peaks.begin());
}

void appendIsotopePart(std::string& label, int isotope) {
  if (isotope == 1) {
    label += "+i";
  } else {
    label += '+';
    label += std::to_string(isotope);
    label += 'i';
  }
}

}  // namespace

void prepareIsotopeBound(SpectrumRecord& r, const AnnotatorContext& ctx) {
  // The first isotope peak of an ion is one atom one mass unit heavier (13C, 15N, 2H, 17O,
  // 33S ...), so its mean mass lies between the lightest and the heaviest such step. That
  // holds while row 0 is an element's only isotope at its mass number and none is lighter;
  // other elements are marked, and ions holding them are always searched.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  uint64_t unsafe = 0;
  const ElementTable& table = ctx.elements;
  for (const auto& [symbol, masses] : table.element_isotope_mass) {
    auto id = ctx.symbols.ids.find(symbol);
    if (id == ctx.symbols.ids.end() || id->second < 0 || id->second >= 64) continue;
    const uint64_t bit = uint64_t{1} << id->second;
    auto row0 = masses.find(0);
    auto numbers = table.element_mass_number.find(symbol);
    auto abundances = table.element_isotope_abundance.find(symbol);
    if (row0 == masses.end() || abundances == table.element_isotope_abundance.end()) {
      unsafe |= bit;
      continue;
    }
    auto number = [&](int row) {
      if (numbers == table.element_mass_number.end()) return 0;
      auto n = numbers->second.find(row);
      return n == numbers->second.end() ? 0 : n->second;
    };
    const int a0 = number(0);
    for (const auto& [row, mass] : masses) {
      if (row == 0) continue;
      auto p = abundances->second.find(row);
      if (p == abundances->second.end() || !(p->second > 0.0)) continue;
      const int a = number(row);
      const long offset = a > 0 && a0 > 0 ? a - a0 : std::lround(mass - row0->second);
      if (offset <= 0) unsafe |= bit;
      if (offset != 1) continue;
      low = std::min(low, mass - row0->second);
      high = std::max(high, mass - row0->second);
    }
  }
  r.isotope_one_low = low;
  r.isotope_one_high = high;
  r.isotope_bound_unsafe = unsafe;
}

bool mayFindIsotopePeak(const SpectrumRecord& r, const AnnotatorContext& ctx,
                        const Composition& formula, int charge, double mz) {
  if (!r.peak_order_ready || charge <= 0) return true;
  if (r.peaks_by_mz.empty() || formula.empty() || formula.hasNegative()) return false;
  if (formula.present_mask & r.isotope_bound_unsafe) return true;
  if (!(r.isotope_one_low <= r.isotope_one_high)) return false;  // no isotope one unit up
  const double tolerance = std::fabs(ctx.tolerance);
  if (!(tolerance < 1e300)) return true;
  // The bound assumes the search starts from the monoisotopic entry: the ion's m/z must be
  // that of its formula.
  const double mass = compositionMass(formula, ctx.symbols);
  const double mono = (mass - charge * r.electron_mass_signed) / charge;
  if (!(std::fabs(mono - mz) <= 1e-6 * std::fabs(mz) + 1e-9)) return true;
  const double q_low = (mass + r.isotope_one_low - charge * r.electron_mass_signed) / charge;
  const double q_high = (mass + r.isotope_one_high - charge * r.electron_mass_signed) / charge;
  double lo = ctx.use_ppm ? q_low - std::fabs(q_low) * tolerance / ctx.ppm_scale : q_low - tolerance;
  double hi = ctx.use_ppm ? q_high + std::fabs(q_high) * tolerance / ctx.ppm_scale : q_high + tolerance;
  const double slack = (hi - lo) * 1e-6 + 1e-6;  // generous: a skipped search must find nothing
  lo -= slack;
  hi += slack;
  auto first = std::lower_bound(r.peaks_by_mz.begin(), r.peaks_by_mz.end(), lo,
                                [&](int pos, double value) {
                                  return r.peaks[static_cast<size_t>(pos)].peak_mz < value;
                                });
  return first != r.peaks_by_mz.end() && r.peaks[static_cast<size_t>(*first)].peak_mz <= hi;
}

int findIsotopePeaks(SpectrumRecord& r, AnnotatorContext& ctx, int charge, int start_position,
                     const std::string& name, double reference_mz) {
  r.isotope_labels_by_peak.clear();
  IsotopeEnvelope& envelope = r.envelope;
  envelope.isotope_count = 0;
  fillIsotopeEnvelope(ctx.isotope_calculator, r.formula_buffer, envelope);
  if (envelope.isotope_count == 0) return 0;

  std::string base = name;
  if (charge != 1) {
    base += '^';
    base += std::to_string(charge);
  }
  // The envelope masses carry the ion's charge hydrogens; their m/z at the ion's charge.
  envelopeToMz(envelope, charge, r.electron_mass_signed);

  const int reference = referenceIsotope(ctx, envelope, reference_mz);
  const size_t start = start_position < 0 ? 0 : static_cast<size_t>(start_position);
  size_t scan = start;
  if (r.monoisotopic_found)
    ++scan;
  else
    r.group_key = r.peakIndex(start);

  int isotopes_found = 0;
  std::string label;
  for (int i = reference + 1; i < envelope.isotope_count; ++i) {
    const double q = envelope.isotope_mz[i];
    bool inside = false;
    size_t k = windowStart(r, ctx, scan, q);
    for (; k < r.peaks.size(); ++k) {
      const Peak& peak = r.peaks[k];
      const double d = deviation(ctx, peak.peak_mz, q);
      if (d > ctx.tolerance) break;  // above the window: the next isotope's walk starts here
      if (!withinTolerance(ctx, d)) continue;
      inside = true;
      label = base;
      appendIsotopePart(label, i);
      label += deviationText(ctx, d);
      const int index = r.peakIndex(k);
      std::string& by_peak = r.isotope_labels_by_peak[index];
      by_peak += ',';
      by_peak += label;
      r.candidate_mz[index] = peak.peak_mz;
      r.candidate_intensity[index] = peak.peak_intensity;
      r.candidate_groups[r.group_key][i][index] = peak.peak_intensity;
      r.candidate_group_labels[r.group_key][index] = label;
    }
    scan = k;
    // An isotope without a peak ends the search: higher isotopes are not looked for.
    if (!inside) break;
    ++isotopes_found;
  }

  // Isotope labels proposed for the commit: always beside a monoisotopic match; without one, a
  // multiply charged ion needs two isotope peaks to be believed.
  if (r.monoisotopic_found || charge == 1 || isotopes_found >= 2) {
    for (const auto& [index, text] : r.isotope_labels_by_peak) {
      const Peak& peak = r.peaks[static_cast<size_t>(index - r.first_peak_index)];
      if (peak.peak_annotation.find(text) != std::string::npos) continue;
      r.candidate_labels[index] += text;
      r.isotope_labelled_ions.insert(base);
    }
  }
  return isotopes_found > 0 ? 1 : 0;
}

}  // namespace velmora
