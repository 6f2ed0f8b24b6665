#pragma once
// Where the first isotope entry of an envelope can lie, without computing the envelope. The
// first isotope of an ion is one atom one mass unit heavier (13C, 15N, 2H, 17O, 33S ...), so the
// envelope's entry 1 is a mean over the +1 isotopes of the atoms present: it lies between the
// smallest and the largest mean +1 shift of the elements present. That holds for an element
// whose isotopes are its row 0 and heavier ones, none other at row 0's nominal mass (then entry
// 0 is exactly the monoisotopic mass); other elements leave the entry unbounded.

#include <cstdint>
#include <vector>

#include "chemistry/composition.h"
#include "chemistry/isotope_envelope.h"

namespace velmora {

// The shifts of the elements present in an ion: entry 1 lies `low` to `high` above entry 0.
struct ShiftRange {
  double low = 0.0, high = 0.0;
  bool any = false;       // some element present has a +1 isotope (else there is no entry 1)
  bool bounded = true;    // no element present leaves the entry unbounded
};

struct FirstIsotopeShifts {
  enum Kind : unsigned char { kNoPlusOne, kPlusOne, kUnbounded };
  std::vector<Kind> kind;     // by symbol id of the element table
  std::vector<double> shift;  // kPlusOne: mean mass of the +1 isotopes above row 0
  // The same over every element (ids below 64): which are unbounded, which have a +1 isotope,
  // and the smallest and largest shift of those.
  uint64_t unbounded_mask = 0, plus_one_mask = 0;
  double low = 0.0, high = 0.0;

  // Takes the element of symbol `id` into the range.
  void include(size_t id, ShiftRange& range) const;
  // Over the symbols of a mask (ids below 64), whatever their counts: the bounds of every
  // element, wider than the mask's own, made at once.
  ShiftRange ofSymbols(uint64_t mask) const;
};

// The shifts of every element of the calculator; made once, when the element table is loaded.
FirstIsotopeShifts firstIsotopeShifts(const IsotopeCalculator& calc);

}  // namespace velmora
