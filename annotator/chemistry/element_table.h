#pragma once
// The element table read from element_mw.txt, and the symbol registry that lets formulas be
// held as dense count arrays. Row 0 of every symbol is its mass in all formula arithmetic.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

struct ElementTable {
  std::map<std::string, std::string> element_symbols;
  std::map<std::string, int> element_isotope_count;
  std::map<std::string, std::map<int, double>> element_isotope_mass;
  std::map<std::string, std::map<int, double>> element_isotope_abundance;
  std::map<std::string, std::map<int, int>> element_mass_number;
};

// Dense ids for element symbols. Symbols of the element table get ids in ascending byte
// order of their text, so summing masses in id order sums them in symbol order; symbols met
// later in formulas (not in the table, mass 0) are appended behind them.
struct SymbolRegistry {
  std::vector<std::string> names;          // id -> symbol
  std::vector<double> mass;                // id -> row-0 exact mass (0 when unknown)
  std::vector<int> table_id;               // id -> index among element-table symbols, -1 if unknown
  std::unordered_map<std::string, int> ids;
  int known_count = 0;                     // ids below this come from the element table
};

// Rebuilds the registry from the table (called once after loading).
void buildSymbolRegistry(const ElementTable& table, SymbolRegistry& registry);

// Id of a symbol, registering it (with mass 0) when it is new. Returns -1 when the registry
// is full (see kMaxSymbols).
int internSymbol(SymbolRegistry& registry, std::string_view symbol);

}  // namespace velmora
