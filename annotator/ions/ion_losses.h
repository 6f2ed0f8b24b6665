#pragma once
// What an ion's loss adds to its parent, the same for both paths: the loss row it names, its text
// in the ion's name and its atoms.

#include <charconv>
#include <string>

#include "chemistry/chemistry.h"
#include "chemistry/composition.h"
#include "ions/ion_kind.h"

namespace velmora {

// A loss of a modification's own table rather than of the single or double losses.
inline bool isModificationLoss(LossKind k) {
  return k == LossKind::kMod || k == LossKind::kModAndWater || k == LossKind::kLabelGroup;
}

// The loss row the identity names; nullptr when it lost nothing.
inline const LossRow* lossRow(const Chemistry& chem, const IonIdentity& id) {
  switch (id.loss) {
    case LossKind::kNone:
      return nullptr;
    case LossKind::kSingle:
      return &chem.single_losses[id.row];
    case LossKind::kDouble:
      return &chem.double_losses[id.row];
    case LossKind::kMod:
    case LossKind::kModAndWater:
    case LossKind::kLabelGroup:
      break;
  }
  return &chem.mod_losses[id.key].rows[id.row];
}

// Appends the loss as the ion's name writes it after the parent's: a table row's label ("-H2O",
// "-H2O-NH3"); a modification's loss as "-", its count when above one and its label ("-2H3PO4"),
// with "-H2O" when the ion lost water too. Inline, as the builders' own name writers were: the
// glycopeptide builder writes precursor names while it builds.
inline void appendLossText(std::string& out, const Chemistry& chem, const IonIdentity& id) {
  const LossRow* row = lossRow(chem, id);
  if (!row) return;
  if (!isModificationLoss(id.loss)) {
    out += row->label;
    return;
  }
  out += '-';
  if (id.repeat >= 2) {
    char digits[8];
    const char* end = std::to_chars(digits, digits + sizeof digits, id.repeat).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
  }
  out += row->label;
  if (id.loss == LossKind::kModAndWater) out += "-H2O";
}

// Adds the loss's atoms (a modification's as often as it is taken) to a composition.
inline void addLossFormula(Composition& c, const Chemistry& chem, const IonIdentity& id) {
  const LossRow* row = lossRow(chem, id);
  if (!row) return;
  if (!isModificationLoss(id.loss)) {
    c += row->formula;
    return;
  }
  if (id.loss == LossKind::kModAndWater) c += chem.minus_water;
  c.addScaled(row->formula, id.repeat);
}

}  // namespace velmora
