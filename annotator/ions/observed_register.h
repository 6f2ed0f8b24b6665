#pragma once
// The observed-ion register of a record and the rules it serves: what the matcher has seen so
// far, written by both paths, and the rules by which a loss ion is accepted only once the ion
// it comes from was seen (at the same charge for backbone ions), a second water only next to
// serine or threonine.

#include <cstdint>
#include <vector>

#include "ions/ion_kind.h"

namespace velmora {

struct GlycoIon;
struct GlycoIons;
struct PlainIons;
struct SpectrumRecord;

// The 18 series of the observed-ion register, in their fixed order.
enum class Series {
  kA, kAH2O, kANH3, kAp, kApH2O, kApNH3, kB, kBH2O, kBNH3, kY, kYH2O, kYNH3,
  kBp, kBpH2O, kBpNH3, kYp, kYpH2O, kYpNH3,
  kCount
};

// Flags of ions already matched, by series, charge and fragment number. The y table holds the
// stored intensity of the matched peak, the others 1.
struct ObservedIonRegister {
  int charge_rows = 0;  // charges 0 .. charge_rows - 1
  int width = 0;        // fragment numbers 0 .. length + 1
  std::vector<int64_t> cells;     // zero but where `written` says; never shrunk
  std::vector<uint32_t> written;  // the cells set since the last reset

  // Only the cells set are cleared: a record sets a few of its thousands. The cells only grow,
  // so that a larger record after a smaller one need not zero them again.
  void reset(int max_charge, int length) {
    for (uint32_t k : written) cells[k] = 0;
    written.clear();
    charge_rows = max_charge + 1;
    width = length + 2;
    const size_t used = static_cast<size_t>(Series::kCount) * charge_rows * width;
    if (cells.size() < used) cells.resize(used);
  }
  int64_t get(Series s, int z, int n) const {
    if (z < 0 || z >= charge_rows || n < 0 || n >= width) return 0;
    return cells[(static_cast<size_t>(s) * charge_rows + z) * width + n];
  }
  void set(Series s, int z, int n, int64_t v) {
    if (z < 0 || z >= charge_rows || n < 0 || n >= width) return;
    const size_t k = (static_cast<size_t>(s) * charge_rows + z) * width + n;
    cells[k] = v;
    written.push_back(static_cast<uint32_t>(k));
  }
};

// What the matching of a record has seen: the register and the precursor's losses.
struct ObservedIons {
  ObservedIonRegister flags;
  int32_t precursor_water_loss_seen = 0;
  int32_t precursor_ammonia_loss_seen = 0;
};

// Empties the register for a record (its charge and length).
void resetObservedIons(ObservedIons& seen, const SpectrumRecord& r);

// Glycopeptide ions. Whether the ion may be matched, by what was matched before it.
bool acceptGlycoIon(const ObservedIons& seen, const SpectrumRecord& r, const GlycoIons& ions,
                    const GlycoIon& ion);
// Registers an ion matched under ion-type `code` on a peak of the given stored intensity.
void recordGlycoIon(ObservedIons& seen, GlycoIons& ions, const GlycoIon& ion, int code, int64_t intensity);

// Plain ions. Registers an ion of the first phase matched under `code` (the precursor's water
// and ammonia losses, the b and y ions and their single losses).
void recordPlainIon(ObservedIons& seen, const PlainIons& ions, const TheoreticalIon& ion, PlainCode code,
                    int64_t intensity);
// Whether a double-loss ion may be matched: the single loss it continues was seen (a second
// water only next to serine or threonine); -H2O+CO of a y ion needs the y ion itself.
bool acceptPlainDoubleLoss(const ObservedIons& seen, const SpectrumRecord& r, const PlainIons& ions,
                           const TheoreticalIon& ion);

}  // namespace velmora
