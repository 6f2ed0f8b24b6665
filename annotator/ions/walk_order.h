#pragma once
// The order in which the matchers walk ions, the same for every family and both paths:
// ascending m/z, then name, then the order the ions were entered; of an ion entered twice
// (same m/z and name) the later entry stands for both.

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Orders the matches of a list of ions (`ion`: the ion's place in `ions`, which have `mz`) by
// the walking order of their ions, each ion's matches in the order they were found. Only the
// matches are ordered, far fewer than the ions. Of an ion entered twice only the matches of the
// later entry with matches stand. compare_names(x, y) compares two ions' names.
template <class Match, class Ion, class CompareNames>
void orderMatches(std::vector<Match>& matches, const std::vector<Ion>& ions, CompareNames&& compare_names) {
  std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
    if (a.ion == b.ion) return false;
    const Ion& x = ions[a.ion];
    const Ion& y = ions[b.ion];
    return walksBefore(x.mz, a.ion, y.mz, b.ion, [&] { return compare_names(x, y); });
  });
  size_t kept = 0;
  for (size_t i = 0; i < matches.size();) {
    size_t j = i + 1;
    const Ion& ion = ions[matches[i].ion];
    while (j < matches.size() && ions[matches[j].ion].mz == ion.mz &&
           (matches[j].ion == matches[i].ion || compare_names(ions[matches[j].ion], ion) == 0))
      ++j;
    const auto last = matches[j - 1].ion;
    for (size_t k = i; k < j; ++k)
      if (matches[k].ion == last) matches[kept++] = matches[k];
    i = j;
  }
  matches.resize(kept);
}

}  // namespace velmora
