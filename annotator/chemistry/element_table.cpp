/*
 * Gives every element symbol a small integer id so that compositions can be plain count arrays.
 * buildSymbolRegistry numbers the table's symbols in map order, and internSymbol later appends
 * symbols found only in formulas.
 */
#include "chemistry/element_table.h"

#include "chemistry/composition.h"

namespace velmora {

// Resets the registry, so ids handed out earlier become invalid.
void buildSymbolRegistry(const ElementTable& table, SymbolRegistry& registry) {
  registry = SymbolRegistry{};
  int index = 0;
  for (const auto& [symbol, unused] : table.element_symbols) {
    (void)unused;
    const int id = static_cast<int>(registry.names.size());
    if (id >= kMaxSymbols) break;
    registry.names.push_back(symbol);
    double mass = 0.0;
    if (auto it = table.element_isotope_mass.find(symbol); it != table.element_isotope_mass.end())
      if (auto row = it->second.find(0); row != it->second.end()) mass = row->second;
    registry.mass.push_back(mass);
    registry.table_id.push_back(index++);
    registry.ids.emplace(symbol, id);
  }
  registry.known_count = static_cast<int>(registry.names.size());
}

int internSymbol(SymbolRegistry& registry, std::string_view symbol) {
  std::string key(symbol);
  if (auto it = registry.ids.find(key); it != registry.ids.end()) return it->second;
  const int id = static_cast<int>(registry.names.size());
  // A full registry yields -1, which callers must test before using it as an index.
  if (id >= kMaxSymbols) return -1;
  registry.names.push_back(key);
  registry.mass.push_back(0.0);
  registry.table_id.push_back(-1);
  registry.ids.emplace(std::move(key), id);
  return id;
}

}  // namespace velmora
