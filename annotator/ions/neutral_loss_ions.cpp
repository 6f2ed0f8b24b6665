#include "ions/neutral_loss_ions.h"

#include "chemistry/formula.h"
#include "ions/glyco_loss_ions.h"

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
  IonEntry ion;
  for (const auto& [formula, label] : losses) {
    const Composition& loss = compositionOf(ctx, formula);
    const double loss_mass = compositionMass(loss, ctx.symbols);
    for (const auto& [parent, charges] : r.ion_formula_table) {
      if (parent.empty() || parent[0] == 'I' || parent[0] == 'a') continue;
      const std::string name = parent + label;
      ChargeMap<IonEntry>* slot = nullptr;
      for (const auto& [z, entry] : charges) {
        if (!combineLoss(entry, loss, loss_mass, z, ion)) continue;
        if (!slot) slot = &r.loss_ion_formula_table[name];
        (*slot)[z] = ion;
        r.theo_ions.add(code, ion.mz, name, z);
      }
    }
  }
}

}  // namespace

int addNeutralLossIons(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path) {
  if (path == IonPath::kPlain) {
    addPlainLosses(r, ctx, ctx.single_loss_labels, plain_code::kSingleLoss);
    addPlainLosses(r, ctx, ctx.double_loss_labels, plain_code::kDoubleLoss);
    return 1;
  }
  return addGlycoNeutralLossIons(r, ctx);
}

}  // namespace velmora
