#pragma once
// The order in which the matchers walk ions, the same for every family and both paths:
// ascending m/z, then name, then the order the ions were entered; of an ion entered twice
// (same m/z and name) the later entry stands for both.

#include <algorithm>
#include <cstdint>

namespace velmora {

// Whether ion a walks before ion b; `compare_names()` compares their names (called only at
// equal m/z, which is rare: names are written only then).
template <class CompareNames>
bool walksBefore(double mz_a, uint32_t entry_a, double mz_b, uint32_t entry_b, CompareNames&& compare_names) {
  if (mz_a != mz_b) return mz_a < mz_b;
  if (const int c = compare_names(); c != 0) return c < 0;
  return entry_a < entry_b;
}

// Sorts [begin, end) into walking order and keeps one ion of each m/z and name, the later
// entry; returns the new end. mz(x) and entry(x) read an ion, compare_names(x, y) compares
// two ions' names.
template <class It, class Mz, class Entry, class CompareNames>
It sortWalk(It begin, It end, Mz&& mz, Entry&& entry, CompareNames&& compare_names) {
  std::sort(begin, end, [&](const auto& x, const auto& y) {
    return walksBefore(mz(x), entry(x), mz(y), entry(y), [&] { return compare_names(x, y); });
  });
  It kept = begin;
  for (It k = begin; k != end; ++k) {
    const It next = k + 1;
    if (next != end && mz(*next) == mz(*k) && compare_names(*k, *next) == 0) continue;
    *kept++ = *k;
  }
  return kept;
}

}  // namespace velmora
