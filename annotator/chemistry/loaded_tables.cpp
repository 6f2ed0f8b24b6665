/*
 * Caches parsed formulas under their exact text; references handed out survive later insertions,
 * because unordered_map does not move its elements.
 */
#include "chemistry/loaded_tables.h"

#include "chemistry/formula.h"

namespace velmora {

const Composition& compositionOf(LoadedTables& tables, const std::string& formula) {
  auto it = tables.composition_cache.find(formula);
  if (it == tables.composition_cache.end())
    it = tables.composition_cache.emplace(formula, parseFormula(formula, tables.symbols)).first;
  return it->second;
}

}  // namespace velmora
