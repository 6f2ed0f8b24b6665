/*
 * Looks up the unit codes of a glycan name's composition in the loaded tables and logs a failure
 * for each unknown one.
 */
#include "library/glycan_name.h"

#include "chemistry/formula.h"
#include "chemistry/loaded_tables.h"
#include "core/run_context.h"

namespace velmora {

void checkGlycanName(const std::string& name, const LoadedTables& tables,
                     Diagnostics& diagnostics) {
  // Skips the two-character prefix; a name no longer than that gives an empty composition.
  const std::string composition = name.size() > 2 ? name.substr(2, 199) : std::string();
  for (const auto& [code, count] : formulaCounts(composition)) {
    (void)count;
    if (!tables.glycan_unit_formulas.count(code))
      logFailure(diagnostics, "! mod: " + code + " in " + name + " unknown.\n");
  }
}

}  // namespace velmora
