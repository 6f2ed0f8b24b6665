#pragma once
// The observed-ion register of a record and the rules by which glycopeptide ions are accepted:
// a loss ion only once the ion it comes from was seen (at the same charge for backbone ions),
// a second water only next to serine or threonine.

#include <cstdint>

namespace velmora {

struct GlycoIon;
struct GlycoIons;
struct SpectrumRecord;

void resetObservedIons(SpectrumRecord& r);
// Whether the ion may be matched, by what was matched before it.
bool acceptGlycoIon(const SpectrumRecord& r, const GlycoIons& ions, const GlycoIon& ion);
// Registers an ion matched under ion-type `code` on a peak of the given stored intensity.
void recordGlycoIon(SpectrumRecord& r, GlycoIons& ions, const GlycoIon& ion, int code,
                    int64_t intensity);

}  // namespace velmora
