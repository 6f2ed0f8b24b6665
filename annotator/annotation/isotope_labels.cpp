#include "annotation/isotope_labels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/first_isotope_bound.h"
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
