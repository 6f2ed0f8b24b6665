#pragma once
// Isotope peaks of ions: the search for the glycopeptide matcher and the post-pass over all
// labelled peaks.

#include <string>

#include "ions/ion_entry.h"

namespace velmora {

int findIsotopePeaks(SpectrumRecord& r, AnnotatorContext& ctx, int charge, int start_position,
                     const std::string& name, double reference_mz);
int labelIsotopePeaks(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path);

}  // namespace velmora
