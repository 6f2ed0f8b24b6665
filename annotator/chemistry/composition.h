#pragma once
// An elemental composition as a dense array of signed counts indexed by symbol id. This is the
// value form of a formula text: adding compositions is appending texts, a negative count is
// the "-" of a canonical text, and the mass is the sum of count x row-0 mass in symbol order.

#include <array>
#include <bit>
#include <cstdint>

#include "chemistry/element_table.h"

namespace velmora {

// Element-table symbols plus the symbols met only in formula texts. Kept small: every
// theoretical ion holds one composition.
inline constexpr int kMaxSymbols = 40;

// The counts change only through add and addScaled, which mark their symbols present: a count
// other than 0 is always a present symbol's, so the tests below read the present ones only.
struct Composition {
  std::array<int32_t, kMaxSymbols> counts{};
  uint64_t present_mask = 0;  // a symbol written with count 0 still appears
  int width = 0;              // ids at or above width are absent

  bool present(int id) const { return (present_mask >> id) & 1u; }
  void add(int id, int32_t n) {
    counts[id] += n;
    present_mask |= uint64_t{1} << id;
    if (id >= width) width = id + 1;
  }
  // Adds another composition `times` times (times may be negative).
  void addScaled(const Composition& other, int32_t times) {
    for (int i = 0; i < other.width; ++i) counts[i] += other.counts[i] * times;
    present_mask |= other.present_mask;
    if (other.width > width) width = other.width;
  }
  Composition& operator+=(const Composition& other) {
    addScaled(other, 1);
    return *this;
  }
  bool hasNegative() const {
    for (uint64_t m = present_mask; m != 0; m &= m - 1)
      if (counts[std::countr_zero(m)] < 0) return true;
    return false;
  }
  bool empty() const { return present_mask == 0; }
};

inline Composition operator+(Composition a, const Composition& b) { return a += b; }

// Monoisotopic mass: sum of count x row-0 mass, in ascending symbol order.
inline double compositionMass(const Composition& c, const SymbolRegistry& registry) {
  double m = 0.0;
  const int known = c.width < registry.known_count ? c.width : registry.known_count;
  const uint64_t below = known >= 64 ? ~uint64_t{0} : (uint64_t{1} << known) - 1;
  for (uint64_t bits = c.present_mask & below; bits != 0; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    m += c.counts[i] * registry.mass[i];
  }
  return m;
}

}  // namespace velmora
