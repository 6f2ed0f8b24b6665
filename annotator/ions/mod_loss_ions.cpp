#include "ions/mod_loss_ions.h"

#include <map>
#include <string>
#include <vector>

#include "ions/ion_entry.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

using LossRows = std::map<std::string, std::string>;  // loss formula text -> label

void enterLossIon(SpectrumRecord& r, const std::string& name, int z, const Composition& formula,
                  double mz) {
  r.loss_ion_formula_table[name][z] = IonEntry{formula, mz};
  r.theo_ions.add(plain_code::kSingleLoss, mz, name, z);
}

int lookupCount(const std::map<std::string, std::map<int32_t, int32_t>>& table,
                const std::string& key, int number) {
  auto by_key = table.find(key);
  if (by_key == table.end()) return 0;
  auto count = by_key->second.find(number);
  return count == by_key->second.end() ? 0 : count->second;
}

// How many times the current key's loss may be applied to a parent: every site for the
// precursor (up to loss_repeat_max), the sites inside the fragment for b and y ions.
// Returns -1 for a parent of no known family.
int repeatCount(const SpectrumRecord& r, const std::string& parent) {
  switch (parent.empty() ? '\0' : parent[0]) {
    case 'p':
      return r.loss_repeat_max;
    case 'y':
      return lookupCount(r.mod_sites_in_suffix, r.current_loss_key,
                         static_cast<int>(leadingInt(std::string_view(parent).substr(1))));
    case 'b':
      return lookupCount(r.mod_sites_in_prefix, r.current_loss_key,
                         static_cast<int>(leadingInt(std::string_view(parent).substr(1))));
    default:
      return -1;
  }
}

// Ions that lost the modification group j = 1 .. n times. With `water`, the methionine
// variant: the fragment also lost one water (oxidised methionine sheds CH3SOH, and the
// remaining ion readily loses water as well).
void addRepeatedLosses(SpectrumRecord& r, AnnotatorContext& ctx, const LossRows& rows,
                       bool water) {
  const Composition& water_loss = compositionOf(ctx, "H-2O-1");
  const double water_mass = compositionMass(compositionOf(ctx, "H2O"), ctx.symbols);
  const char* report = water ? "!2 Unknown ion: " : "!1 Unknown ion: ";
  std::vector<std::string> names;
  for (const auto& [loss_text, label] : rows) {
    const Composition& loss = compositionOf(ctx, loss_text);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    for (const auto& [parent, charges] : r.ion_formula_table) {
      if (!parent.empty() && (parent[0] == 'I' || parent[0] == 'a')) continue;
      const int n = repeatCount(r, parent);
      if (n < 0) {
        logMessage(ctx, report + parent + "\n");
        continue;
      }
      if (n == 0) continue;
      names.resize(static_cast<size_t>(n));
      for (int j = 1; j <= n; ++j) {
        std::string& name = names[static_cast<size_t>(j - 1)];
        name.assign(parent);
        name += '-';
        if (j >= 2) name += std::to_string(j);
        name += label;
        if (water) name += "-H2O";
      }
      for (const auto& [z, entry] : charges) {
        Composition formula = entry.formula;
        if (water) formula += water_loss;
        for (int j = 1; j <= n; ++j) {
          formula += loss;
          // A parent lacking the atoms of the loss makes no ion.
          if (formula.hasNegative()) continue;
          const double mz = water ? entry.mz + (j * loss_mass - water_mass) / z
                                  : entry.mz + j * loss_mass / z;
          enterLossIon(r, names[static_cast<size_t>(j - 1)], z, formula, mz);
        }
      }
    }
  }
}

// Precursors that lost one isobaric label group (the label is a pseudo-element, so the loss
// is possible once for every label the precursor carries; only one loss is made).
void addLabelLosses(SpectrumRecord& r, AnnotatorContext& ctx, const LossRows& rows) {
  std::string name;
  for (const auto& [loss_text, label] : rows) {
    const Composition& loss = compositionOf(ctx, loss_text);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    for (const auto& [parent, charges] : r.ion_formula_table) {
      if (parent.empty() || parent[0] != r.mod_ion_prefix) continue;
      name.assign(parent);
      name += '-';
      name += label;
      for (const auto& [z, entry] : charges) {
        const Composition formula = entry.formula + loss;
        if (formula.hasNegative()) continue;
        enterLossIon(r, name, z, formula, entry.mz + loss_mass / z);
      }
    }
  }
}

}  // namespace

int modSiteCount(const SpectrumRecord& r, const std::string& key) {
  auto it = r.mod_site_count.find(key);
  return it == r.mod_site_count.end() ? 0 : it->second;
}

int addModLossIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  for (const auto& [key, rows] : ctx.loss_labels_by_key) {
    const int sites = modSiteCount(r, key);
    if (sites == 0) continue;
    r.current_loss_key = key;
    if (key == "CAM" || key == "Hex") {
      r.loss_repeat_max = 1;
      addRepeatedLosses(r, ctx, rows, false);
    } else if (key == "Phospho" || key == "Sulfo") {
      r.loss_repeat_max = sites;
      addRepeatedLosses(r, ctx, rows, false);
    } else if (key == "MO") {
      r.loss_repeat_max = sites;
      addRepeatedLosses(r, ctx, rows, false);
      addRepeatedLosses(r, ctx, rows, true);
    } else if (key == "iTRAQ" || key == "TMT") {
      r.loss_repeat_max = 1;
      r.mod_ion_prefix = 'p';
      addLabelLosses(r, ctx, rows);
    }
  }
  return 1;
}

}  // namespace velmora
