#pragma once
// Formula texts: symbols with optional signed counts ("C2H3NO", "H-2O-1"). One tokeniser serves
// the formula operations, the glycan composition texts and the parse into a Composition.

#include <map>
#include <string>
#include <string_view>

#include "chemistry/composition.h"

namespace velmora {

struct ElementTable;

// Calls emit(symbol, count) for every term of the text, in text order.
template <class Emit>
void tokeniseFormula(std::string_view text, Emit&& emit);

// Symbol -> summed count, in byte order of the symbol texts.
std::map<std::string, int> formulaCounts(std::string_view text);

// Parses a formula text into a Composition, registering unknown symbols.
Composition parseFormula(std::string_view text, SymbolRegistry& registry);
// The same with the registry as it stands: a symbol it lacks is left out, as by a full registry.
Composition parseKnownFormula(std::string_view text, const SymbolRegistry& registry);

// Canonical text of a composition: C first, then H, then the other symbols in byte order.
std::string canonicalText(const Composition& c, const SymbolRegistry& registry);

// Rewrites the text into canonical form and returns its monoisotopic mass.
double formulaMass(std::string& text, const ElementTable& table);
// Rewrites the text with every symbol in byte order and every count written.
void formulaNormalise(std::string& text);
// Rewrites the text into the formula that subtracts the same composition.
void formulaNegate(std::string& text);

// ---- implementation of the template ----

namespace formula_detail {
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Reads a signed decimal integer like the C conversion does (optional sign, digits).
inline long readInt(std::string_view s, size_t pos) {
  size_t i = pos;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  long v = 0;
  while (i < s.size() && isDigit(s[i])) {
    v = v * 10 + (s[i] - '0');
    if (v > 1000000000L) v = 1000000000L;  // beyond any real formula; keeps the sum defined
    ++i;
  }
  return neg ? -v : v;
}
}  // namespace formula_detail

template <class Emit>
void tokeniseFormula(std::string_view text, Emit&& emit) {
  using namespace formula_detail;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (isDigit(text[i])) continue;
    size_t len = 1;
    if (i + 2 < n && isLower(text[i + 1]) && isLower(text[i + 2]))
      len = 3;
    else if (i + 1 < n && isLower(text[i + 1]))
      len = 2;
    std::string_view symbol = text.substr(i, len);
    i += len - 1;
    const size_t after = i + 1;
    long count = readInt(text, after);
    if (count == 0) {
      if (after < n && text[after] == '0')
        count = 0;
      else if (after < n && text[after] == '-')
        count = -1;
      else
        count = 1;
    }
    if (after < n && text[after] == '-') ++i;  // the sign never starts a symbol
    emit(symbol, static_cast<int>(count));
  }
}

}  // namespace velmora
