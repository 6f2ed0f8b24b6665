// Glycan ions of a glycopeptide: oxonium ions (glycan parts carrying the charge), Y ions (the
// peptide with none or part of its glycan), and b' and y' ions (backbone fragments that lost
// their glycan units, alone or with one or two HexNAc or a C4H6NO group left on).

#include "ions/glycan_fragments.h"

#include <string>
#include <utility>
#include <vector>

#include "ions/ion_entry.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

bool contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// Enters the ion when its formula holds no negative count; m/z from the formula's mass.
bool enterGlycanIon(SpectrumRecord& r, const AnnotatorContext& ctx, int code,
                    const std::string& name, int z, const Composition& formula) {
  if (formula.hasNegative()) return false;
  const double mass = compositionMass(formula, ctx.symbols);
  enterIon(r, code, name, z, formula, (mass - z * r.electron_mass_signed) / z);
  return true;
}

const Composition& modFormula(AnnotatorContext& ctx, const std::string& name) {
  static const Composition kNone;
  auto it = ctx.mod_formulas.find(name);
  return it == ctx.mod_formulas.end() ? kNone : compositionOf(ctx, it->second);
}

const std::map<std::string, Composition>* wholeGlycanParts(const SpectrumRecord& r) {
  auto it = r.oxonium_compositions.find(r.whole_glycan_index);
  return it == r.oxonium_compositions.end() ? nullptr : &it->second;
}

// Oxonium ions {K} at every charge, with water losses for parts of one or two units and the
// fixed ring-fragment losses of HexNAc and of sialic acid.
void addOxoniumIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  const auto* parts = wholeGlycanParts(r);
  if (!parts) return;
  const int oxo = codeOf(ctx, "Oxo");
  const int conditional = codeOf(ctx, "condition_frag");
  const Composition& water = compositionOf(ctx, "H-2O-1");
  std::vector<std::pair<std::string, const Composition*>> ring_losses;
  for (const auto& [k, formula] : *parts) {
    const std::string name = "{" + k + "}";
    const std::map<std::string, std::string>* losses =
        k == "G" ? &ctx.oxonium_formulas : k == "S" ? &ctx.oxonium_formulas_2 : nullptr;
    ring_losses.clear();
    if (losses)
      for (const auto& [label, loss] : *losses)
        ring_losses.emplace_back(name + "-" + label, &compositionOf(ctx, loss));
    const bool small = countGlycanUnits(k) < 3;
    const std::string one_water = name + "-H2O", two_waters = name + "-2H2O";
    for (int z = 1; z <= r.abs_charge; ++z) {
      const Composition ion = formula + chargeHydrogens(ctx, r, z);
      enterGlycanIon(r, ctx, z == 1 ? oxo : conditional, name, z, ion);
      for (const auto& [loss_name, loss] : ring_losses)
        enterGlycanIon(r, ctx, z == 1 ? oxo + 10 : conditional, loss_name, z, ion + *loss);
      if (!small) continue;
      Composition dehydrated = ion + water;
      enterGlycanIon(r, ctx, oxo + 10, one_water, z, dehydrated);
      dehydrated += water;
      enterGlycanIon(r, ctx, z == 1 ? oxo + 100 : conditional, two_waters, z, dehydrated);
    }
  }
}

// Y ions at every charge of the precursor: Y0 (the peptide without its glycans), Y0+C4H6NO
// (a cross-ring part of the innermost HexNAc left on) and Y0 with every part of the glycan
// that can remain on the peptide.
void addYIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  auto precursor = r.ion_formula_table.find("p");
  const auto* parts = wholeGlycanParts(r);
  auto groups = r.glycan_subcompositions.find(r.whole_glycan_index);
  if (precursor == r.ion_formula_table.end()) return;
  const int y = codeOf(ctx, "Y");
  const Composition& cross_ring = compositionOf(ctx, "C4H6NO");

  std::vector<std::pair<std::string, const Composition*>> remaining;
  if (parts && groups != r.glycan_subcompositions.end()) {
    for (const auto& [first, texts] : groups->second) {
      (void)first;
      for (const std::string& k : texts) {
        if (!r.y_compositions.count(k)) continue;
        // An N-glycan keeps both core HexNAc or none of them on the peptide, never one
        // alone with further units.
        if (r.is_n_glycan && !passesNGlycanCore(k)) continue;
        std::string name = glycanYLabel(k, ctx);
        if (name.empty() || name[0] != 'Y') name = "Y0+{" + k + "}";
        remaining.emplace_back(std::move(name), &parts->at(k));
      }
    }
  }

  for (const auto& [z, entry] : precursor->second) {
    Composition y0 = entry.formula;
    for (const auto& [glycan, sites] : r.glycan_name_count)
      y0.addScaled(r.negated_glycan_formulas[glycan], sites);
    if (!enterGlycanIon(r, ctx, y, "Y0", z, y0)) continue;
    enterGlycanIon(r, ctx, y + 10, "Y0+C4H6NO", z, y0 + cross_ring);
    for (const auto& [name, part] : remaining) enterGlycanIon(r, ctx, y, name, z, y0 + *part);
  }
}

// b' (series 'b') or y' (series 'y') ions: every b or y ion that carries glycan units, without
// them, then with C4H6NO, one HexNAc or two HexNAc left on.
void addPrimedIons(SpectrumRecord& r, AnnotatorContext& ctx, char series) {
  const bool b = series == 'b';
  const auto& units_by_number = b ? r.prefix_glycan_units : r.suffix_glycan_units;
  const auto& hexnac_by_number = b ? r.prefix_hexnac_count : r.suffix_hexnac_count;
  const int primed = codeOf(ctx, "y'b'");
  const Composition& cross_ring = compositionOf(ctx, "C4H6NO");
  const Composition& hexnac = modFormula(ctx, "G");
  const std::string prefix = std::string(1, series) + "'";

  auto it = r.ion_formula_table.lower_bound(std::string(1, series));
  const auto end = r.ion_formula_table.lower_bound(std::string(1, static_cast<char>(series + 1)));
  // The primed names made here sort before every series name followed by a digit, so only
  // the ions present at the start are walked.
  for (; it != end; ++it) {
    const std::string& parent = it->first;
    if (parent.size() > 1 && parent[1] == '\'') continue;
    const int n = static_cast<int>(leadingInt(std::string_view(parent).substr(1)));
    auto units = units_by_number.find(n);
    if (units == units_by_number.end()) continue;
    Composition without_glycan;
    for (const auto& [code, count] : units->second)
      without_glycan.addScaled(modFormula(ctx, code), -count);
    auto hexnac_count = hexnac_by_number.find(n);
    const int hexnacs = hexnac_count == hexnac_by_number.end() ? 0 : hexnac_count->second;
    const std::string name = prefix + std::to_string(n);
    const std::string with_cross_ring = name + "+C4H6NO";
    const std::string with_hexnac[2] = {name + "+{G}", name + "+{G2}"};
    for (const auto& [z, entry] : it->second) {
      const Composition stripped = entry.formula + without_glycan;
      if (!enterGlycanIon(r, ctx, primed, name, z, stripped)) continue;
      const int cross_ring_code = z == 1 ? primed + 10 : b ? primed + 100 : primed + 10;
      if (!enterGlycanIon(r, ctx, cross_ring_code, with_cross_ring, z, stripped + cross_ring))
        continue;
      Composition with = stripped;
      for (int j = 1; j <= hexnacs && j <= 2; ++j) {
        with += hexnac;
        enterGlycanIon(r, ctx, z == 1 ? primed + 10 : primed + 100, with_hexnac[j - 1], z, with);
      }
    }
  }
}

int leadingCount(const std::string& text, size_t at) {
  return static_cast<int>(leadingInt(std::string_view(text).substr(at)));
}

}  // namespace

int addGlycanFragments(SpectrumRecord& r, AnnotatorContext& ctx) {
  addOxoniumIons(r, ctx);
  addYIons(r, ctx);
  addPrimedIons(r, ctx, 'b');
  addPrimedIons(r, ctx, 'y');
  return 1;
}

int countGlycanUnits(const std::string& composition) {
  // The unit codes in byte order; the count is textual, so "S" also matches inside "Sg".
  static const char* const kUnits[] = {"F", "G", "H", "Na", "P", "Po", "S", "Sg", "So"};
  int total = 0;
  for (const char* unit : kUnits) {
    const size_t at = composition.find(unit);
    if (at == std::string::npos) continue;
    const int n = leadingCount(composition, at + std::char_traits<char>::length(unit));
    total += n == 0 ? 1 : n;
  }
  return total;
}

bool passesNGlycanCore(const std::string& composition) {
  const size_t g = composition.find('G');
  if (g == std::string::npos) return true;
  const int n = leadingCount(composition, g + 1);
  return !((n == 0 || n == 1) && composition != "G" && composition != "GF");
}

std::string glycanYLabel(const std::string& composition, const AnnotatorContext& ctx) {
  if (auto it = ctx.y_ion_labels.find(composition); it != ctx.y_ion_labels.end())
    return it->second;
  if (!contains(composition, 'G')) return composition;
  size_t run = 0;
  while (run < composition.size() &&
         (composition[run] == 'G' || composition[run] == 'H' ||
          (composition[run] >= '0' && composition[run] <= '9')))
    ++run;
  if (auto it = ctx.y_ion_labels.find(composition.substr(0, run)); it != ctx.y_ion_labels.end())
    return it->second + composition.substr(run);
  return composition;
}

}  // namespace velmora
