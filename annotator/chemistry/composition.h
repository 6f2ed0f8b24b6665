#pragma once
// An elemental composition as a dense array of signed counts indexed by symbol id. This is the
// value form of a formula text: adding compositions is appending texts, a negative count is
// the "-" of a canonical text, and the mass is the sum of count x row-0 mass in symbol order.

#include <array>
#include <cstdint>

#include "chemistry/element_table.h"

namespace velmora {

inline constexpr int kMaxSymbols = 64;  // element-table symbols plus symbols met in formulas

struct Composition {
  std::array<int32_t, kMaxSymbols> counts{};
  std::array<bool, kMaxSymbols> present{};  // a symbol written with count 0 still appears
  int width = 0;                            // ids at or above width are absent

  void add(int id, int32_t n) {
    counts[id] += n;
    present[id] = true;
    if (id >= width) width = id + 1;
  }
  // Adds another composition `times` times (times may be negative).
  void addScaled(const Composition& other, int32_t times) {
    for (int i = 0; i < other.width; ++i) {
      if (other.present[i]) {
        counts[i] += other.counts[i] * times;
        present[i] = true;
      }
    }
    if (other.width > width) width = other.width;
  }
  Composition& operator+=(const Composition& other) {
    addScaled(other, 1);
    return *this;
  }
  bool hasNegative() const {
    for (int i = 0; i < width; ++i)
      if (counts[i] < 0) return true;
    return false;
  }
  bool empty() const {
    for (int i = 0; i < width; ++i)
      if (present[i]) return false;
    return true;
  }
};

inline Composition operator+(Composition a, const Composition& b) { return a += b; }

// Monoisotopic mass: sum of count x row-0 mass, in ascending symbol order.
inline double compositionMass(const Composition& c, const SymbolRegistry& registry) {
  double m = 0.0;
  const int known = c.width < registry.known_count ? c.width : registry.known_count;
  for (int i = 0; i < known; ++i)
    if (c.present[i]) m += c.counts[i] * registry.mass[i];
  return m;
}

}  // namespace velmora
