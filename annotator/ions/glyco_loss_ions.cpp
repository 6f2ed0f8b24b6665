// Water and ammonia losses of glycopeptide ions. Single losses are staged and merged into the
// ion tables once all are made, so that they become parents of the double losses but never of
// another single loss; double losses are conditional ions, matched only after their parents.

#include "ions/glyco_loss_ions.h"

#include <string>

#include "ions/glycan_fragments.h"
#include "ions/ion_entry.h"
#include "ions/neutral_loss_ions.h"

namespace velmora {

namespace {

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }
bool startsWith(const std::string& text, const char* what) { return text.rfind(what, 0) == 0; }

// Glycan parts of three or more units are too large to shed water as a whole.
bool largeGlycanPart(const std::string& name) {
  const size_t close = name.find('}');
  return countGlycanUnits(close == std::string::npos ? name : name.substr(0, close + 1)) >= 3;
}

bool skipsSingleLoss(const AnnotatorContext& ctx, const std::string& parent,
                     const std::string& label) {
  if (parent.empty() || parent[0] == 'I') return true;
  const bool glycan_part = parent[0] == '{';
  if (glycan_part && label == "-H2O") return true;
  if (ctx.glyco_formula_set.count(parent)) return true;
  if (has(parent, "+") || has(parent, "-")) return true;
  return glycan_part && largeGlycanPart(parent);
}

bool skipsDoubleLoss(const AnnotatorContext& ctx, const std::string& parent,
                     const std::string& label) {
  if (parent.empty() || parent[0] == 'I') return true;
  if (has(parent, "-H2O") || has(parent, "-2H2O") || has(parent, "-NH3")) return true;
  if (parent[0] == '{' && (has(parent, "+H2O") || has(parent, "-") || label != "-H2O-NH3"))
    return true;
  return ctx.glyco_formula_set.count(parent) != 0;
}

// Family code of a single-loss ion, by the beginning of its name.
int singleLossCode(const AnnotatorContext& ctx, const std::string& name) {
  if (startsWith(name, "p")) return codeOf(ctx, "p") + 10;
  if (startsWith(name, "b'") || startsWith(name, "y'")) return codeOf(ctx, "y'b'") + 10;
  if (startsWith(name, "Y")) return codeOf(ctx, "Y") + 10;
  if (startsWith(name, "b") || startsWith(name, "y")) return codeOf(ctx, "yb") + 10;
  if (startsWith(name, "a")) return codeOf(ctx, "a") + 10;
  if (startsWith(name, "{")) return codeOf(ctx, "Oxo") + 10;
  return codeOf(ctx, "condition_frag");
}

void stageSingleLosses(SpectrumRecord& r, AnnotatorContext& ctx) {
  IonEntry ion;
  std::string name;
  for (const auto& [formula, label] : ctx.single_loss_labels) {
    const Composition& loss = compositionOf(ctx, formula);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    for (const auto& [parent, charges] : r.ion_formula_table) {
      if (skipsSingleLoss(ctx, parent, label)) continue;
      name.assign(parent);
      name += label;
      const int code = singleLossCode(ctx, name);
      for (const auto& [z, entry] : charges) {
        if (!combineLoss(entry, loss, loss_mass, z, ion)) continue;
        r.loss_ion_formula_table[name][z] = ion;
        r.staged_ion_formulas[name][z] = ion;
        r.staged_theo_ions.add(code, ion.mz, name, z);
      }
    }
  }
}

// The staged single losses join the ion tables, and the staging tables are emptied.
void mergeStagedIons(SpectrumRecord& r) {
  for (auto& [code, family] : r.staged_theo_ions.families)
    for (TheoIon& ion : family.ions) r.theo_ions.add(code, ion.mz, std::move(ion.name), ion.charge);
  r.staged_theo_ions.families.clear();
  for (auto& [name, charges] : r.staged_ion_formulas) {
    auto [it, added] = r.ion_formula_table.try_emplace(name, std::move(charges));
    if (!added)
      for (auto& [z, entry] : charges) it->second[z] = entry;
  }
  r.staged_ion_formulas.clear();
}

void addDoubleLosses(SpectrumRecord& r, AnnotatorContext& ctx) {
  const int code = codeOf(ctx, "condition_loss");
  IonEntry ion;
  std::string name;
  for (const auto& [formula, label] : ctx.double_loss_labels) {
    if (label == "-2NH3") continue;  // not made for glycopeptides
    const Composition& loss = compositionOf(ctx, formula);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    for (const auto& [parent, charges] : r.ion_formula_table) {
      if (skipsDoubleLoss(ctx, parent, label)) continue;
      name.assign(parent);
      name += label;
      for (const auto& [z, entry] : charges) {
        if (!combineLoss(entry, loss, loss_mass, z, ion)) continue;
        r.loss_ion_formula_table[name][z] = ion;
        r.theo_ions.add(code, ion.mz, name, z);
      }
    }
  }
}

}  // namespace

int addGlycoNeutralLossIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  stageSingleLosses(r, ctx);
  mergeStagedIons(r);
  addDoubleLosses(r, ctx);
  return 1;
}

}  // namespace velmora
