// Modification losses of glycopeptide ions: phosphate, sulfo, methanesulfenic acid, hexose
// parts and carbamidomethyl groups falling off the precursor, Y, b, y, b' and y' ions; and the
// isobaric label groups falling off the precursor and Y ions, again and again while any is left.

#include <string>

#include "ions/ion_entry.h"
#include "ions/mod_loss_ions.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

using LossRows = std::map<std::string, std::string>;  // loss formula text -> label

int lookupCount(const std::map<std::string, std::map<int32_t, int32_t>>& table,
                const std::string& key, int number) {
  auto by_key = table.find(key);
  if (by_key == table.end()) return 0;
  auto count = by_key->second.find(number);
  return count == by_key->second.end() ? 0 : count->second;
}

int fragmentNumber(const std::string& name, size_t letters) {
  return static_cast<int>(leadingInt(std::string_view(name).substr(letters)));
}

// Family of a parent ion and the number of times the current key's loss applies to it (the
// sites inside a fragment, every site for the precursor and the Y ions). False for a parent of
// no known family.
bool lossFamily(const SpectrumRecord& r, const std::string& parent, const char*& family,
                int& repeats) {
  const std::string& key = r.current_loss_key;
  const bool primed = parent.size() > 1 && parent[1] == '\'';
  switch (parent[0]) {
    case 'p':
      family = "p";
      repeats = r.loss_repeat_max;
      return true;
    case 'Y':
      family = "Y";
      repeats = r.loss_repeat_max;
      return true;
    case 'y':
      family = primed ? "y'b'" : "yb";
      repeats = lookupCount(r.mod_sites_in_suffix, key, fragmentNumber(parent, primed ? 2 : 1));
      return true;
    case 'b':
      family = primed ? "y'b'" : "yb";
      repeats = lookupCount(r.mod_sites_in_prefix, key, fragmentNumber(parent, primed ? 2 : 1));
      return true;
    default:
      return false;
  }
}

void addRepeatedLosses(SpectrumRecord& r, AnnotatorContext& ctx, const LossRows& rows) {
  std::string name;
  for (const auto& [loss_text, label] : rows) {
    const Composition& loss = compositionOf(ctx, loss_text);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    for (const auto& [parent, charges] : r.ion_formula_table) {
      if (parent.empty() || parent[0] == 'I' || parent[0] == 'a' || parent[0] == '{' ||
          ctx.glyco_formula_set.count(parent))
        continue;
      const char* family = nullptr;
      int repeats = 0;
      if (!lossFamily(r, parent, family, repeats)) {
        logMessage(ctx, "!3 Unknown ion: " + parent + "\n");
        continue;
      }
      if (repeats <= 0) continue;
      ctx.current_ion_code = codeOf(ctx, family);
      const int code = ctx.current_ion_code + 100;
      for (const auto& [z, entry] : charges) {
        Composition formula = entry.formula;
        for (int j = 1; j <= repeats; ++j) {
          formula += loss;
          // A parent lacking the atoms of the loss makes no ion.
          if (formula.hasNegative()) continue;
          name.assign(parent);
          name += '-';
          if (j >= 2) name += std::to_string(j);
          name += label;
          const double mz = entry.mz + j * loss_mass / z;
          r.loss_ion_formula_table[name][z] = IonEntry{formula, mz};
          r.theo_ions.add(code, mz, name, z);
        }
      }
    }
  }
}

// Label losses of the ions whose names begin with `prefix`. The ions made here are walked too
// (their names sort after their parent's), so a precursor with k labels loses up to k of them.
void addLabelLosses(SpectrumRecord& r, AnnotatorContext& ctx, const LossRows& rows, char prefix) {
  const int family = codeOf(ctx, std::string(1, prefix).c_str());
  std::string name;
  for (const auto& [loss_text, label] : rows) {
    const Composition& loss = compositionOf(ctx, loss_text);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    auto it = r.ion_formula_table.lower_bound(std::string(1, prefix));
    for (; it != r.ion_formula_table.end() && it->first[0] == prefix; ++it) {
      const std::string& parent = it->first;
      if (ctx.glyco_formula_set.count(parent)) continue;
      const bool derived = parent.find('-') != std::string::npos;
      name.assign(parent);
      name += '-';
      name += label;
      for (const auto& [z, entry] : it->second) {
        const int code = !derived && z == 1 ? family
                         : derived && z > 1 ? family + 100
                                            : family + 10;
        const Composition formula = entry.formula + loss;
        if (formula.hasNegative()) continue;
        const double mz = entry.mz + loss_mass / z;
        // Entering a new name leaves the walk's iterator and the parent's charges valid.
        r.ion_formula_table[name][z] = IonEntry{formula, mz};
        r.theo_ions.add(code, mz, name, z);
      }
    }
  }
}

}  // namespace

int addGlycoModLossIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  for (const auto& [key, rows] : ctx.loss_labels_by_key) {
    const int sites = modSiteCount(r, key);
    if (sites == 0) continue;
    r.current_loss_key = key;
    if (key == "CAM" || key == "Hex") {
      r.loss_repeat_max = 1;
      addRepeatedLosses(r, ctx, rows);
    } else if (key == "Phospho" || key == "Sulfo" || key == "MO") {
      r.loss_repeat_max = sites;
      addRepeatedLosses(r, ctx, rows);
    } else if (key == "iTRAQ" || key == "TMT") {
      r.loss_repeat_max = 1;
      addLabelLosses(r, ctx, rows, 'p');
      addLabelLosses(r, ctx, rows, 'Y');
    }
  }
  return 1;
}

}  // namespace velmora
