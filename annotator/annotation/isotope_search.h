#pragma once
// Helpers of the glycopeptide matcher's isotope search (the search itself, findIsotopePeaks,
// is declared with the isotope labels).

#include "chemistry/composition.h"

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

// Works out, once per record, the bounds used by mayFindIsotopePeak.
void prepareIsotopeBound(SpectrumRecord& r, const AnnotatorContext& ctx);

// False when no peak of the record can lie in the window of the first isotope of an ion of
// this formula, charge and m/z, so that an isotope search would find nothing. Needs the
// record's peak order and isotope bound.
bool mayFindIsotopePeak(const SpectrumRecord& r, const AnnotatorContext& ctx,
                        const Composition& formula, int charge, double mz);

}  // namespace velmora
