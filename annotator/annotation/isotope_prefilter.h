#pragma once
// The isotope pre-filter of both paths: it tells, without computing an ion's envelope, that no
// peak can lie within tolerance of its first isotope entry, so that an isotope search from the
// monoisotopic entry would find nothing; and the intensity-ratio test of an isotope peak.

#include <cstdint>

#include "annotation/peak_match.h"
#include "chemistry/annotator_context.h"
#include "chemistry/composition.h"
#include "chemistry/first_isotope_shifts.h"

namespace velmora {

// False when no peak lies within tolerance of where entry 1 of an ion can be: `range` above
// `mono_mz` (known to within `slack`) at charge z. Answers "maybe" for what it cannot bound.
// `labelled` (when not kNoRank) is the place in m/z order of a peak at m/z `mono_mz`, from
// which the search may walk up.
bool mayFindFirstIsotope(const MzOrder& peaks, const Tolerance& tolerance, const ShiftRange& range,
                         double mono_mz, double slack, int z, uint32_t labelled = MzOrder::kNoRank);

// The same for an ion of this formula and charge searched from the monoisotopic entry at m/z
// `reference` (the labelled peak at place `labelled` in m/z order, or the ion's m/z when no
// peak matched it): a search from another entry is not bounded.
bool mayFindIsotopePeak(const MzOrder& peaks, const AnnotatorContext& ctx, double electron_mass_signed,
                        const Composition& formula, int z, double reference,
                        uint32_t labelled = MzOrder::kNoRank);

// Whether the intensities of the labelled peak and an isotope peak agree with the envelope:
// their ratio may differ from the theoretical ratio by less than the limit, either way.
bool plausibleRatio(const RunSettings& ctx, int64_t labelled, int64_t isotope,
                    int32_t labelled_abundance, int32_t isotope_abundance);

}  // namespace velmora
