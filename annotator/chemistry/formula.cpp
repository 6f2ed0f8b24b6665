/*
 * Sums the terms that tokeniseFormula emits, either into a map keyed by symbol text or into a
 * Composition indexed by registry id, and writes such sums back as text. Repeated symbols merge
 * through the same clamped addition on both paths. The functions that take a non-const text
 * replace it in place, working from the map.
 */
#include "chemistry/formula.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chemistry/element_table.h"

namespace velmora {

namespace {
// Counts of absurd texts are held at +-1e9, far beyond any molecule, so sums stay defined.
int32_t clampedSum(int64_t a, int64_t b) {
  // The sum is made in 64 bits, so two counts near the limit cannot overflow before the clamp.
  const int64_t s = a + b;
  return static_cast<int32_t>(s > 1000000000 ? 1000000000 : s < -1000000000 ? -1000000000 : s);
}
}  // namespace

std::map<std::string, int> formulaCounts(std::string_view text) {
  std::map<std::string, int> counts;
  tokeniseFormula(text, [&](std::string_view sym, int n) {
    int& c = counts[std::string(sym)];
    c = clampedSum(c, n);
  });
  return counts;
}

namespace {
template <class IdOf>
Composition parseWith(std::string_view text, IdOf&& id_of) {
  Composition c;
  tokeniseFormula(text, [&](std::string_view sym, int n) {
    const int id = id_of(sym);
    // add takes a difference, so it gets the clamped total less the present count: 999999999 plus
    // 5 clamps to 1000000000 and adds 1. A negative id drops the term.
    if (id >= 0) c.add(id, clampedSum(c.counts[id], n) - c.counts[id]);
  });
  return c;
}
}  // namespace

Composition parseFormula(std::string_view text, SymbolRegistry& registry) {
  return parseWith(text, [&](std::string_view sym) { return internSymbol(registry, sym); });
}

Composition parseKnownFormula(std::string_view text, const SymbolRegistry& registry) {
  std::string key;
  return parseWith(text, [&](std::string_view sym) {
    key.assign(sym);
    const auto it = registry.ids.find(key);
    return it == registry.ids.end() ? -1 : it->second;
  });
}

namespace {
void appendTerm(std::string& out, std::string_view symbol, long count) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", count);
  out.append(symbol);
  out.append(buf);
}

// Canonical order: "C", then "H", then every other symbol in byte order.
template <class Map>
std::string canonicalFromCounts(const Map& counts) {
  std::string out;
  if (auto it = counts.find("C"); it != counts.end()) appendTerm(out, "C", it->second);
  if (auto it = counts.find("H"); it != counts.end()) appendTerm(out, "H", it->second);
  for (const auto& [sym, n] : counts)
    if (sym != "C" && sym != "H") appendTerm(out, sym, n);
  return out;
}
}  // namespace

std::string canonicalText(const Composition& c, const SymbolRegistry& registry) {
  // Symbols outside the element table have ids in order of arrival, so the map is what restores
  // byte order.
  std::map<std::string, long> counts;
  for (int i = 0; i < c.width; ++i)
    if (c.present(i)) counts[registry.names[i]] = c.counts[i];
  return canonicalFromCounts(counts);
}

double formulaMass(std::string& text, const ElementTable& table) {
  const auto counts = formulaCounts(text);
  text = canonicalFromCounts(counts);
  double mass = 0.0;
  // The sum runs in byte order of the symbols, not in the C-first order of the text. A symbol the
  // table lacks adds no mass but stays in the rewritten text.
  for (const auto& [sym, n] : counts) {
    auto it = table.element_isotope_mass.find(sym);
    if (it == table.element_isotope_mass.end()) continue;
    auto row = it->second.find(0);
    if (row != it->second.end()) mass += n * row->second;
  }
  return mass;
}

// Unlike the canonical form, this gives C and H no precedence: BrC becomes Br1C1 here but C1Br1
// there.
void formulaNormalise(std::string& text) {
  const auto counts = formulaCounts(text);
  text.clear();
  for (const auto& [sym, n] : counts) appendTerm(text, sym, n);
}

void formulaNegate(std::string& text) {
  const auto counts = formulaCounts(text);
  text.clear();
  char buf[24];
  for (const auto& [sym, n] : counts) {
    std::snprintf(buf, sizeof buf, "-%d", n);
    text += sym;
    text += buf;
  }
}

}  // namespace velmora
