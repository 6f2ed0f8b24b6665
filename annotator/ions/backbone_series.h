#pragma once
// The b, a and y ions of the peptide backbone at every admissible charge.

#include "ions/ion_entry.h"

namespace velmora {

void buildBackboneSeries(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path);

}  // namespace velmora
