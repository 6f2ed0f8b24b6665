#include "chemistry/isotope_envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "chemistry/formula.h"

namespace velmora {

namespace {

using Calc = IsotopeCalculator;

// A distribution under construction: positions first .. first + length - 1 in terms[].
struct Window {
  std::array<IsotopeTerm, Calc::kWindow> terms{};
  int first = 0;
  int length = 0;
};

// Drops leading and trailing terms below the pruning level.
void pruneEnds(Window& w) {
  int lo = 0, hi = w.length;
  while (lo < hi && w.terms[lo].prob < Calc::kPrune) ++lo;
  while (hi > lo && w.terms[hi - 1].prob < Calc::kPrune) --hi;
  if (lo > 0)
    for (int i = lo; i < hi; ++i) w.terms[i - lo] = w.terms[i];
  w.first += lo;
  w.length = hi - lo;
}

// out := a * b, positions above `highest` discarded (they cannot fall back into the reported
// range), ends pruned. Mass offsets add, so shift(a*b) = prob(a) shift(b) + shift(a) prob(b)
// per pair. Returns the first position of the result and sets its length.
int convolveInto(const IsotopeTerm* a, int a_first, int a_length, const IsotopeTerm* b,
                 int b_first, int b_length, int highest, IsotopeTerm* out, int& length) {
  length = 0;
  const int first = std::max(a_first + b_first, Calc::kLowest);
  const int last = std::min(a_first + a_length - 1 + b_first + b_length - 1, highest);
  if (last < first) return first;
  const int n = last - first + 1;
  for (int k = 0; k < n; ++k) out[k] = IsotopeTerm{};
  // Only the terms of a whose products with some term of b land in [first, last].
  const int i_begin = std::max(0, first - a_first - b_first - (b_length - 1));
  const int i_end = std::min(a_length, last - a_first - b_first + 1);
  for (int i = i_begin; i < i_end; ++i) {
    const int pa = a_first + i;
    const int j_lo = std::max(0, first - pa - b_first);
    const int j_hi = std::min(b_length - 1, last - pa - b_first);
    if (j_lo > j_hi) continue;
    const double ap = a[i].prob, as = a[i].shift;
    IsotopeTerm* o = out + (pa + b_first + j_lo - first);
    const IsotopeTerm* bj = b + j_lo;
    for (int j = 0, m = j_hi - j_lo; j <= m; ++j) {
      o[j].prob += ap * bj[j].prob;
      o[j].shift += ap * bj[j].shift + as * bj[j].prob;
    }
  }
  int lo = 0, hi = n;
  while (lo < hi && out[lo].prob < Calc::kPrune) ++lo;
  while (hi > lo && out[hi - 1].prob < Calc::kPrune) --hi;
  length = hi - lo;
  if (lo > 0)
    for (int k = 0; k < length; ++k) out[k] = out[k + lo];
  return first + lo;
}

void convolve(const IsotopeTerm* a, int a_first, int a_length, const IsotopeTerm* b,
              int b_first, int b_length, int highest, Window& out) {
  out.first = convolveInto(a, a_first, a_length, b, b_first, b_length, highest,
                           out.terms.data(), out.length);
}

IsotopeSpan store(IsotopeCalculator& calc, const Window& w) {
  IsotopeSpan span;
  span.offset = static_cast<int32_t>(calc.pool.size());
  span.first = static_cast<int16_t>(w.first);
  span.length = static_cast<int16_t>(w.length);
  calc.pool.insert(calc.pool.end(), w.terms.begin(), w.terms.begin() + w.length);
  return span;
}

Window load(const IsotopeCalculator& calc, const IsotopeSpan& span) {
  Window w;
  w.first = span.first;
  w.length = span.length;
  std::copy_n(calc.pool.begin() + span.offset, span.length, w.terms.begin());
  return w;
}

IsotopeSpan convolveStored(IsotopeCalculator& calc, const IsotopeSpan& a, const IsotopeSpan& b) {
  // Both operands are copied out first: storing the result may reallocate the pool.
  const Window wa = load(calc, a), wb = load(calc, b);
  Window out;
  convolve(wa.terms.data(), wa.first, wa.length, wb.terms.data(), wb.first, wb.length,
           Calc::kHighest, out);
  return store(calc, out);
}

uint32_t packSymbol(std::string_view s) {
  uint32_t key = 0;
  for (size_t i = 0; i < s.size(); ++i) key |= uint32_t(static_cast<unsigned char>(s[i])) << (8 * i);
  return key;
}

// Distribution of one atom: the element's rows with positive abundance, normalised, at
// their nominal offset from row 0 (mass-number difference; rounded mass difference when
// the file gives no mass numbers).
void prepareElement(const ElementTable& table, const std::string& symbol,
                    IsotopeCalculator& calc, IsotopeCalculator::Element& el) {
  const auto masses = table.element_isotope_mass.find(symbol);
  const auto abund = table.element_isotope_abundance.find(symbol);
  const auto numbers = table.element_mass_number.find(symbol);
  if (masses == table.element_isotope_mass.end() || masses->second.empty()) return;
  auto value = [](const auto& it, const auto& end, int row, auto fallback) {
    if (it == end) return fallback;
    const auto r = it->second.find(row);
    return r == it->second.end() ? fallback : r->second;
  };
  const double m0 = value(masses, table.element_isotope_mass.end(), 0, 0.0);
  const int a0 = value(numbers, table.element_mass_number.end(), 0, 0);

  Window atom;
  atom.first = Calc::kLowest;
  atom.length = Calc::kWindow;
  double total = 0.0;
  int rows_with_abundance = 0;
  for (const auto& [row, mass] : masses->second) {
    const double p = value(abund, table.element_isotope_abundance.end(), row, 0.0);
    if (!(p > 0.0)) continue;
    total += p;
    ++rows_with_abundance;
    const int a = value(numbers, table.element_mass_number.end(), row, 0);
    const int offset = (a > 0 && a0 > 0) ? a - a0 : static_cast<int>(std::lround(mass - m0));
    if (offset < Calc::kLowest || offset > Calc::kHighest) continue;  // beyond any reported peak
    IsotopeTerm& t = atom.terms[offset - Calc::kLowest];
    t.prob += p;
    t.shift += p * (mass - m0);
    if (offset < 0) el.down = std::max(el.down, -offset);
  }
  // A single isotope (pseudo-elements, F, Na, P, ...) only adds its mass.
  if (rows_with_abundance < 2 || !(total > 0.0)) {
    el.down = 0;
    return;
  }
  for (IsotopeTerm& t : atom.terms) {
    t.prob /= total;
    t.shift /= total;
  }
  pruneEnds(atom);
  el.multi = true;

  // spans[level * 256 + d] = distribution of d * 256^level atoms.
  el.spans.assign(Calc::kLevels * Calc::kDigits, IsotopeSpan{});
  Window one;
  one.first = 0;
  one.length = 1;
  one.terms[0] = IsotopeTerm{1.0, 0.0};
  const IsotopeSpan unit = store(calc, one);
  IsotopeSpan base = store(calc, atom);
  for (int level = 0; level < Calc::kLevels; ++level) {
    IsotopeSpan* row = &el.spans[level * Calc::kDigits];
    row[0] = unit;
    row[1] = base;
    for (int d = 2; d < Calc::kDigits; ++d) row[d] = convolveStored(calc, row[d - 1], base);
    if (level + 1 < Calc::kLevels) base = convolveStored(calc, row[Calc::kDigits - 1], base);
  }
}

// Scratch of one envelope, left uninitialised: only the live positions are ever read.
struct Scratch {
  IsotopeTerm terms[Calc::kWindow];
};

// The atoms of a composition: the elements of the table with a positive count, by symbol id.
struct Atoms {
  std::array<int, kMaxSymbols> id;
  std::array<int64_t, kMaxSymbols> count;
  int size = 0;
};

// Core: the atoms, mono = their row-0 mass.
void fillFromCounts(const IsotopeCalculator& calc, const Atoms& atoms, double mono,
                    IsotopeEnvelope& out, int limit = kMaxIsotopePeaks) {
  out.isotope_count = 0;
  // A partial product above the last reported position can only come back into range
  // through isotopes lighter than row 0 (54Fe): by at most `down` units in all.
  int64_t down = 0;
  for (int a = 0; a < atoms.size; ++a) down += atoms.count[a] * calc.elements[atoms.id[a]].down;
  const int highest = limit - 1 + static_cast<int>(std::min<int64_t>(down, Calc::kSlack));

  // Cached factors of the product: one per non-zero base-256 digit of each count.
  std::array<const IsotopeSpan*, kMaxSymbols * Calc::kLevels> factors;
  int factor_count = 0;
  for (int a = 0; a < atoms.size; ++a) {
    const auto& el = calc.elements[atoms.id[a]];
    if (!el.multi) continue;
    const uint64_t n = static_cast<uint64_t>(atoms.count[a]);
    for (int level = 0; level < Calc::kLevels; ++level) {
      const unsigned d = (n >> (Calc::kDigitBits * level)) & (Calc::kDigits - 1);
      if (d != 0) factors[factor_count++] = &el.spans[level * Calc::kDigits + d];
    }
  }

  // The widest factor goes last: the last product is formed only where it is reported.
  for (int f = 0; f + 1 < factor_count; ++f)
    if (factors[f]->length > factors[factor_count - 1]->length)
      std::swap(factors[f], factors[factor_count - 1]);

  // All factors but the last are multiplied out, starting in place from the pool.
  static const IsotopeTerm kUnit{1.0, 0.0};
  Scratch buf[2];
  const IsotopeTerm* cur = &kUnit;
  int cur_first = 0, cur_length = 1, next = 0;
  for (int f = 0; f + 1 < factor_count; ++f) {
    const IsotopeSpan& s = *factors[f];
    const IsotopeTerm* factor = calc.pool.data() + s.offset;
    if (f == 0) {
      cur = factor;
      cur_first = s.first;
      cur_length = s.length;
    } else {
      int length = 0;
      cur_first = convolveInto(cur, cur_first, cur_length, factor, s.first, s.length, highest,
                               buf[next].terms, length);
      cur = buf[next].terms;
      cur_length = length;
      next = 1 - next;
    }
    if (cur_length == 0) return;
  }
  const IsotopeTerm* last = &kUnit;
  int last_first = 0, last_length = 1;
  if (factor_count > 0) {
    const IsotopeSpan& s = *factors[factor_count - 1];
    last = calc.pool.data() + s.offset;
    last_first = s.first;
    last_length = s.length;
  }

  // The last product is formed only at the reported positions, in increasing order, up to
  // the first one below one millionth of the whole.
  for (int k = 0; k < limit; ++k) {
    const int t = k - cur_first - last_first;  // index in cur + index in last
    const int i_lo = std::max(0, t - (last_length - 1));
    const int i_hi = std::min(cur_length - 1, t);
    double p = 0.0, s1 = 0.0, s2 = 0.0;
    for (int i = i_lo; i <= i_hi; ++i) {
      p += cur[i].prob * last[t - i].prob;
      s1 += cur[i].prob * last[t - i].shift;
      s2 += cur[i].shift * last[t - i].prob;
    }
    const auto abundance = static_cast<int32_t>(p * 1000000.0);
    if (abundance <= 0) break;
    out.isotope_mz[k] = mono + (s1 + s2) / p;
    out.isotope_abundance[k] = abundance;
    out.isotope_count = k + 1;
  }
}

}  // namespace

void prepareIsotopeCalculator(const ElementTable& table, const SymbolRegistry& registry,
                              IsotopeCalculator& calc) {
  calc = IsotopeCalculator{};
  const int known = std::min(registry.known_count, kMaxSymbols);
  calc.elements.resize(known);
  for (int id = 0; id < known; ++id) {
    const std::string& symbol = registry.names[id];
    calc.elements[id].mono_mass = registry.mass[id];
    prepareElement(table, symbol, calc, calc.elements[id]);
    if (!symbol.empty() && symbol.size() <= 3) calc.symbol_keys.emplace_back(packSymbol(symbol), id);
  }
  std::sort(calc.symbol_keys.begin(), calc.symbol_keys.end());
}

void fillIsotopeEnvelope(const IsotopeCalculator& calc, const Composition& composition,
                         IsotopeEnvelope& out, int limit) {
  out.isotope_count = 0;
  const int width = std::min<int>(composition.width, static_cast<int>(calc.elements.size()));
  Atoms atoms;
  double mono = 0.0;
  // The symbols present below the composition's width, in increasing id.
  const uint64_t below_width =
      composition.width >= 64 ? ~uint64_t{0} : (uint64_t{1} << composition.width) - 1;
  for (uint64_t bits = composition.present_mask & below_width; bits != 0; bits &= bits - 1) {
    const int id = std::countr_zero(bits);
    const int32_t count = composition.counts[static_cast<size_t>(id)];
    if (count < 0) return;
    if (id >= width) continue;  // not an element of the table: no mass, no isotopes
    // Summed like the monoisotopic mass of formulas, so entry 0 matches it exactly.
    mono += count * calc.elements[id].mono_mass;
    if (count > 0) {
      atoms.id[atoms.size] = id;
      atoms.count[atoms.size++] = count;
    }
  }
  if (atoms.size == 0) return;
  fillFromCounts(calc, atoms, mono, out, std::clamp(limit, 1, kMaxIsotopePeaks));
}

void fillIsotopeEnvelope(const IsotopeCalculator& calc, std::string_view formula,
                         IsotopeEnvelope& out) {
  out.isotope_count = 0;
  std::array<int64_t, kMaxSymbols> counts{};
  std::array<bool, kMaxSymbols> present{};
  // Symbols outside the table still must not end up negative; a formula names only a few.
  constexpr int kMaxUnknown = 16;
  std::array<std::pair<uint32_t, int64_t>, kMaxUnknown> unknown{};
  int unknown_count = 0;
  const auto& keys = calc.symbol_keys;
  tokeniseFormula(formula, [&](std::string_view symbol, int n) {
    const uint32_t key = packSymbol(symbol);
    const auto it = std::lower_bound(keys.begin(), keys.end(), std::pair<uint32_t, int>(key, -1));
    if (it != keys.end() && it->first == key) {
      counts[it->second] += n;
      present[it->second] = true;
      return;
    }
    for (int i = 0; i < unknown_count; ++i)
      if (unknown[i].first == key) {
        unknown[i].second += n;
        return;
      }
    if (unknown_count < kMaxUnknown) unknown[unknown_count++] = {key, n};
  });
  for (int i = 0; i < unknown_count; ++i)
    if (unknown[i].second < 0) return;
  const int width = static_cast<int>(calc.elements.size());
  Atoms atoms;
  double mono = 0.0;
  for (int id = 0; id < width; ++id) {
    if (!present[id]) continue;
    if (counts[id] < 0 || counts[id] > INT32_MAX) return;
    mono += static_cast<int>(counts[id]) * calc.elements[id].mono_mass;
    if (counts[id] > 0) {
      atoms.id[atoms.size] = id;
      atoms.count[atoms.size++] = counts[id];
    }
  }
  if (atoms.size == 0) return;
  fillFromCounts(calc, atoms, mono, out);
}

}  // namespace velmora
