#pragma once
// Internal pieces (runs of residues inside the peptide) as labels of the peaks the other ions
// left open; the same for both paths.

#include <cstdint>
#include <vector>

#include "annotation/peak_match.h"
#include "chemistry/annotator_context.h"
#include "ions/observed_register.h"
#include "ions/plain_ions.h"
#include "library/spectrum_record.h"

namespace velmora {

// Makes the record's internal pieces in `ions` and finds every open peak each piece labels, into
// `matches` in walking order (orderMatches), each piece's peaks in peak order. `open_peaks` are
// the positions of the peaks without a label, ascending.
void matchInternalPieces(const SpectrumRecord& r, const AnnotatorContext& ctx, const ObservedIons& seen,
                         const std::vector<int>& open_peaks, PlainIons& ions, std::vector<IonMatch>& matches);

}  // namespace velmora
