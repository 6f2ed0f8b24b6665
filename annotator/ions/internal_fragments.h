#pragma once
// Internal fragments worth annotating: next to a proline, short ones with glutamate or two
// basic residues, short ones near the C-terminus of tryptic peptides.

#include "ions/ion_entry.h"

namespace velmora {

int addInternalFragments(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path);

}  // namespace velmora
