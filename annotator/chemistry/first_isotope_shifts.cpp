/*
 * Classes each element by what one atom's isotope distribution holds at positions 0 and +1, then
 * answers range queries from that. The builder fills kind and shift first, because include reads
 * both, and then folds them into masks and overall bounds, from which ofSymbols answers without a
 * loop.
 */
#include "chemistry/first_isotope_shifts.h"

#include <algorithm>

namespace velmora {

void FirstIsotopeShifts::include(size_t id, ShiftRange& range) const {
  if (id >= kind.size()) return;  // not an element: no mass, no isotopes
  if (kind[id] == kUnbounded) range.bounded = false;
  if (kind[id] != kPlusOne) return;
  // The first shift replaces the initial 0.0; a plain min would leave low stuck at 0.
  range.low = range.any ? std::min(range.low, shift[id]) : shift[id];
  range.high = range.any ? std::max(range.high, shift[id]) : shift[id];
  range.any = true;
}

ShiftRange FirstIsotopeShifts::ofSymbols(uint64_t mask) const {
  ShiftRange range;
  range.bounded = (mask & unbounded_mask) == 0;
  range.any = (mask & plus_one_mask) != 0;
  range.low = low;
  range.high = high;
  return range;
}

FirstIsotopeShifts firstIsotopeShifts(const IsotopeCalculator& calc) {
  FirstIsotopeShifts s;
  s.kind.assign(calc.elements.size(), FirstIsotopeShifts::kNoPlusOne);
  s.shift.assign(calc.elements.size(), 0.0);
  for (size_t id = 0; id < calc.elements.size(); ++id) {
    const IsotopeCalculator::Element& el = calc.elements[id];
    if (!el.multi) continue;  // one isotope: mass only
    if (el.down > 0 || el.spans.size() < 2) {
      s.kind[id] = FirstIsotopeShifts::kUnbounded;
      continue;
    }
    const IsotopeSpan& one_atom = el.spans[1];
    auto term = [&](int position) -> const IsotopeTerm* {
      const int k = position - one_atom.first;
      return k >= 0 && k < one_atom.length ? &calc.pool[static_cast<size_t>(one_atom.offset + k)] : nullptr;
    };
    const IsotopeTerm* zero = term(0);
    // A non-zero shift here means another isotope shares row 0's nominal mass, which moves entry 0
    // off the monoisotopic mass.
    if (zero == nullptr || zero->shift != 0.0) {
      s.kind[id] = FirstIsotopeShifts::kUnbounded;
      continue;
    }
    if (const IsotopeTerm* plus_one = term(1); plus_one != nullptr && plus_one->prob > 0.0) {
      s.kind[id] = FirstIsotopeShifts::kPlusOne;
      // The stored shift is weighted by probability, so prob 0.01 with shift 0.01003 gives a mean
      // offset of 1.003.
      s.shift[id] = plus_one->shift / plus_one->prob;
    }
  }
  ShiftRange all;
  // Shifting a 64-bit value by 64 or more is undefined, so higher ids stay out of the masks and
  // the overall bounds.
  for (size_t id = 0; id < s.kind.size() && id < 64; ++id) {
    if (s.kind[id] == FirstIsotopeShifts::kUnbounded) s.unbounded_mask |= uint64_t{1} << id;
    if (s.kind[id] == FirstIsotopeShifts::kPlusOne) s.plus_one_mask |= uint64_t{1} << id;
    s.include(id, all);
  }
  s.low = all.low;
  s.high = all.high;
  return s;
}

}  // namespace velmora
