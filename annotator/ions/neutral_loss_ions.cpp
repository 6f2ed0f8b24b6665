#include "ions/neutral_loss_ions.h"

#include <algorithm>
#include <vector>

#include "chemistry/formula.h"

namespace velmora {

bool combineLoss(const IonEntry& parent, const Composition& loss, double loss_mass, int z,
                 IonEntry& out) {
  out.formula = parent.formula;
  out.formula += loss;
  if (out.formula.hasNegative()) return false;
  out.mz = loss_mass / z + parent.mz;
  return true;
}

namespace {

// Adds every loss of the table to the plain parents (not immonium ions, not a ions).
void addPlainLosses(SpectrumRecord& r, AnnotatorContext& ctx,
                    const std::map<std::string, std::string>& losses, int code) {
  struct Loss {
    const Composition* formula;
    double mass;
    const std::string* label;
  };
  std::vector<Loss> table_losses;
  for (const auto& [formula, label] : losses) {
    const Composition& loss = compositionOf(ctx, formula);
    table_losses.push_back({&loss, compositionMass(loss, ctx.symbols), &label});
  }
  std::stable_sort(table_losses.begin(), table_losses.end(),
                   [](const Loss& a, const Loss& b) { return *a.label < *b.label; });
  IonEntry ion;
  std::string name;
  IonTable& table = r.loss_ion_formula_table;
  TheoIonIndex::Family& family = r.theo_ions.families[code];
  size_t parent_ions = 0;
  for (const auto& [parent, charges] : r.ion_formula_table) parent_ions += charges.size();
  family.ions.reserve(family.ions.size() + parent_ions * table_losses.size());
  // Parents are walked in name order and labels in text order, so the names come in ascending
  // order too (a label begins with a sign, which sorts before the digits of a longer parent):
  // the place of each is found by walking on from the last one, past the names entered before.
  auto hint = table.begin();
  for (const auto& [parent, charges] : r.ion_formula_table) {
    if (parent.empty() || parent[0] == 'I' || parent[0] == 'a') continue;
    for (const Loss& loss : table_losses) {
      name.assign(parent).append(*loss.label);
      ChargeMap<IonEntry>* slot = nullptr;
      for (const auto& [z, entry] : charges) {
        if (!combineLoss(entry, *loss.formula, loss.mass, z, ion)) continue;
        if (!slot) {
          while (hint != table.end() && hint->first < name) ++hint;
          auto it = table.try_emplace(hint, name);
          hint = std::next(it);
          slot = &it->second;
          if (slot->empty()) slot->reserve(charges.size());
        }
        (*slot)[z] = ion;
        TheoIonIndex::add(family, ion.mz, name, z);
      }
    }
  }
}

}  // namespace

int addNeutralLossIons(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path) {
  if (path == IonPath::kPlain) {
    addPlainLosses(r, ctx, ctx.single_loss_labels, plain_code::kSingleLoss);
    addPlainLosses(r, ctx, ctx.double_loss_labels, plain_code::kDoubleLoss);
  }
  return 1;
}

}  // namespace velmora
