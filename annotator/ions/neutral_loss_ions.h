#pragma once
// Ions with one or two neutral losses (water, ammonia and their combinations).

#include "ions/ion_entry.h"

namespace velmora {

int addNeutralLossIons(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path);

// Parent formula plus loss; false when the parent lacks the atoms (a negative count).
bool combineLoss(const IonEntry& parent, const Composition& loss, double loss_mass, int z,
                 IonEntry& out);

}  // namespace velmora
