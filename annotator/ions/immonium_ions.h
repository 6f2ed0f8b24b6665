#pragma once
// Immonium and side-chain ions (and, for glycopeptides, the formula-named diagnostic ions).

#include "ions/ion_entry.h"

namespace velmora {

void addImmoniumIons(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path);

}  // namespace velmora
