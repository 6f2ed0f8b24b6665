#pragma once
// The order in which the matchers walk ions, the same for every family and both paths:
// ascending m/z, then name, then the order the ions were entered; of an ion entered twice
// (same m/z and name) the later entry stands for both.

#include <algorithm>
#include <cstddef>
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

// A run of matches of one ion, [begin, end), with the ion's m/z.
struct MatchRun {
  double mz;
  uint32_t ion, begin, end;
};

// Orders the matches of a list of ions (`ion`: the ion's place in `ions`, which have `mz`) by
// the walking order of their ions, each ion's matches in the order they were found. Only the
// matches are ordered, far fewer than the ions. Of an ion entered twice only the matches of the
// later entry with matches stand. compare_names(x, y) compares two ions' names. `runs` is
// scratch kept between calls: the matches arrive in runs of one ion, and the runs are ordered
// (by their ion, then by where they stand), not the matches one by one.
template <class Match, class Ion, class CompareNames>
void orderMatches(std::vector<Match>& matches, const std::vector<Ion>& ions, CompareNames&& compare_names,
                  std::vector<MatchRun>& runs) {
  // The runs' scratch only grows: a run is written in place, no push per run.
  const size_t n = matches.size();
  if (runs.size() < n) runs.resize(n);
  const auto first_run = runs.begin();
  auto last_run = first_run;
  for (size_t i = 0; i < n;) {
    const uint32_t ion = matches[i].ion;
    size_t j = i + 1;
    while (j < n && matches[j].ion == ion) ++j;
    *last_run++ = {ions[ion].mz, ion, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
    i = j;
  }
  const auto before = [&](const MatchRun& a, const MatchRun& b) {
    if (a.mz != b.mz) return a.mz < b.mz;
    if (a.ion == b.ion) return a.begin < b.begin;
    return walksBefore(a.mz, a.ion, b.mz, b.ion, [&] { return compare_names(ions[a.ion], ions[b.ion]); });
  };
  if (!std::is_sorted(first_run, last_run, before)) {
    std::sort(first_run, last_run, before);
    // The ordered matches are copied behind the others, then moved to the front.
    matches.reserve(2 * n);
    for (auto run = first_run; run != last_run; ++run)
      for (uint32_t k = run->begin; k < run->end; ++k) matches.push_back(matches[k]);
    std::copy(matches.begin() + static_cast<std::ptrdiff_t>(n), matches.end(), matches.begin());
    matches.resize(n);
  }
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
