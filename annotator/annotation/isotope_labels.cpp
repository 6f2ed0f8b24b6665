#include "annotation/isotope_labels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/isotope_window.h"
#include "annotation/peak_match.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

// The formula of an ion by name and charge, or null when the table lacks it.
const Composition* formulaOf(const IonTable& table, const std::string& name, int z) {
  auto by_name = table.find(name);
  if (by_name == table.end()) return nullptr;
  auto by_charge = by_name->second.find(z);
  return by_charge == by_name->second.end() ? nullptr : &by_charge->second.formula;
}

const Composition* tokenFormula(const SpectrumRecord& r, IonPath path, bool internal,
                                const std::string& name, int z) {
  if (internal) return formulaOf(r.internal_formula_table, name, z);
  if (name.find('-') != std::string::npos) {
    if (path == IonPath::kPlain || r.loss_ion_formula_table.count(name))
      return formulaOf(r.loss_ion_formula_table, name, z);
  }
  return formulaOf(r.ion_formula_table, name, z);
}

// Whether the intensities of the labelled peak and an isotope peak agree with the envelope:
// their ratio may differ from the theoretical ratio by less than the limit, either way.
bool plausibleRatio(const AnnotatorContext& ctx, int64_t labelled, int64_t isotope,
                    int32_t labelled_abundance, int32_t isotope_abundance) {
  if (isotope <= 0 || labelled_abundance <= 0 || isotope_abundance <= 0) return false;
  const double observed = static_cast<double>(labelled) / static_cast<double>(isotope);
  const double expected =
      static_cast<double>(labelled_abundance) / static_cast<double>(isotope_abundance);
  const double ratio = observed / expected;
  return ratio > 1.0 / ctx.isotope_ratio_limit && ratio < ctx.isotope_ratio_limit;
}

void appendIsotopeLabel(std::string& annotation, const AnnotatorContext& ctx,
                        std::string_view prefix, const std::string& name,
                        std::string_view charge_part, int isotope, double d) {
  annotation += ',';
  annotation += prefix;
  annotation += name;
  annotation += charge_part;
  if (isotope == 1) {
    annotation += "+i";
  } else {
    annotation += '+';
    annotation += std::to_string(isotope);
    annotation += 'i';
  }
  annotation += deviationText(ctx, d);
}

// Whether a token is an isotope label ("+i/", "+2i/"), or on the glycopeptide path also a
// proposed one ("+i?/").
bool isIsotopeToken(std::string_view token, bool proposed_too) {
  for (size_t k = 0; k + 1 < token.size(); ++k) {
    if (token[k] != 'i') continue;
    if (token[k + 1] == '/') return true;
    if (proposed_too && token[k + 1] == '?' && k + 2 < token.size() && token[k + 2] == '/')
      return true;
  }
  return false;
}

// Tells, without computing an ion's envelope, that no peak after the labelled one can lie in
// the window of its first isotope, so that the search would find nothing. It holds when
// every element of the ion has no isotope lighter than its row 0 and no other row at row 0's
// nominal mass: then entry 0 of the envelope is exactly the monoisotopic mass, and entry 1
// is a mean over single atoms at a +1 isotope, so it lies between the smallest and largest
// mean +1 shift of the elements present. Elements outside these terms make it answer "maybe".
struct FirstIsotopeBound {
  enum Kind : unsigned char { kNoPlusOne, kPlusOne, kUnbounded };
  std::vector<Kind> kind;     // by symbol id of the element table
  std::vector<double> shift;  // mean mass of the +1 isotopes above row 0 (kPlusOne)
  bool ascending = true;      // peaks in non-decreasing m/z, none NaN

  FirstIsotopeBound(const IsotopeCalculator& calc, const SpectrumRecord& r);
  // False when the search from the peak at `position` certainly labels nothing.
  bool mayFind(const SpectrumRecord& r, const AnnotatorContext& ctx, const Composition& formula,
               int z, size_t position) const;
};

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
  if (z <= 0 || !(ctx.tolerance >= 0.0) || !std::isfinite(ctx.tolerance)) return true;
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
  const double q0 = (compositionMass(formula, ctx.symbols) - z * r.electron_mass_signed) / z;
  const double x = r.peaks[position].peak_mz;
  double d = q0 - x;
  if (ctx.use_ppm) d = d / q0 * ctx.ppm_scale;
  if (!(std::fabs(d) <= ctx.tolerance) || !(q0 > 0.0)) return true;

  // Where a peak inside the first isotope's window can lie, with a margin for rounding.
  constexpr double kMargin = 1e-6;
  const double q_low = q0 + low_shift / z, q_high = q0 + high_shift / z;
  const double t = ctx.use_ppm ? ctx.tolerance / ctx.ppm_scale : 0.0;
  const double low = ctx.use_ppm ? q_low * (1.0 - t) - kMargin : q_low - ctx.tolerance - kMargin;
  const double high = ctx.use_ppm ? q_high * (1.0 + t) + kMargin : q_high + ctx.tolerance + kMargin;
  for (size_t k = position + 1; k < r.peaks.size(); ++k) {
    const double mz = r.peaks[k].peak_mz;
    if (ascending && mz > high) break;
    if (mz >= low && mz <= high) return true;
  }
  return false;
}

struct IsotopeSearch {
  SpectrumRecord& r;
  AnnotatorContext& ctx;
  IonPath path;
  FirstIsotopeBound bound;
  std::string name;  // scratch texts, reused for every token
  std::string key;

  // Searches the isotope peaks of the ion of one token of the peak at `position`.
  void token(size_t position, std::string_view token);
};

void IsotopeSearch::token(size_t position, std::string_view token) {
  const bool glyco = path == IonPath::kGlyco;
  // Isotope labels are never searched again, so they do not chain.
  if (isIsotopeToken(token, glyco)) return;
  std::string_view text = token;
  std::string_view prefix;
  if (text.substr(0, 4) == "Int/") {
    prefix = text.substr(0, 4);
    text.remove_prefix(4);
  }
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return;
  const std::string_view labelled_ion = text.substr(0, slash);  // name and charge part
  if (glyco) {
    key.assign(labelled_ion);
    if (r.isotope_labelled_ions.count(key)) return;
  }

  std::string_view charge_part;
  int z;
  const size_t caret = labelled_ion.find('^');
  if (caret != std::string_view::npos) {
    charge_part = labelled_ion.substr(caret);
    z = static_cast<int>(leadingInt(labelled_ion.substr(caret + 1)));
    name.assign(labelled_ion.substr(0, caret));
  } else {
    z = token[0] == 'p' ? r.abs_charge : 1;
    name.assign(labelled_ion);
  }
  if (z == 0) return;

  const Composition* formula = tokenFormula(r, path, !prefix.empty(), name, z);
  if (formula == nullptr || formula->hasNegative()) return;
  if (!bound.mayFind(r, ctx, *formula, z, position)) return;
  IsotopeEnvelope& envelope = r.envelope;
  envelope.isotope_count = 0;
  fillIsotopeEnvelope(ctx.isotope_calculator, *formula, envelope);
  if (envelope.isotope_count == 0) return;
  envelopeToMz(envelope, z, r.electron_mass_signed);

  const Peak& labelled = r.peaks[position];
  const int reference = referenceIsotope(ctx, envelope, labelled.peak_mz);
  // The peaks are walked upwards from the labelled one; the first peak above an isotope's
  // window is where the search for the next isotope starts.
  size_t scan = position + 1;
  for (int i = reference + 1; i < envelope.isotope_count; ++i) {
    const double q = envelope.isotope_mz[i];
    bool inside = false;
    size_t k = scan;
    for (; k < r.peaks.size(); ++k) {
      Peak& peak = r.peaks[k];
      const double d = deviation(ctx, peak.peak_mz, q);
      if (d > ctx.tolerance) break;
      if (!withinTolerance(ctx, d)) continue;
      inside = true;
      if (!glyco && !plausibleRatio(ctx, labelled.peak_intensity, peak.peak_intensity,
                                    envelope.isotope_abundance[reference],
                                    envelope.isotope_abundance[i]))
        continue;
      appendIsotopeLabel(peak.peak_annotation, ctx, prefix, name, charge_part, i, d);
      if (glyco) r.isotope_labelled_ions.emplace(labelled_ion);
    }
    scan = k;
    // An isotope without a peak ends the search: higher isotopes are not looked for.
    if (!inside) break;
  }
}

}  // namespace

int labelIsotopePeaks(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path) {
  IsotopeSearch search{r, ctx, path, FirstIsotopeBound(ctx.isotope_calculator, r), {}, {}};
  for (size_t position = 0; position < r.peaks.size(); ++position) {
    // Labels go only to later peaks, so this peak's text stays as it is while it is read.
    const std::string& annotation = r.peaks[position].peak_annotation;
    if (annotation.size() <= 1) continue;
    const std::string_view text(annotation);
    const size_t n = text.size();
    size_t start = 0;
    while (start < n) {
      size_t stop = start;
      while (stop < n && text[stop] != '"' && text[stop] != ',') ++stop;
      if (stop > start) search.token(position, text.substr(start, stop - start));
      start = stop + 1;
    }
  }
  return 1;
}

}  // namespace velmora
