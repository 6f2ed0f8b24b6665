/*
 * Turns the loaded modification formulas into tab-separated text and prints it, keeping the load
 * messages apart on standard error.
 */
#include "shell/mod_listing.h"

#include <cstdio>

#include "chemistry/annotator_context.h"
#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"

namespace velmora {

std::string modificationListing(const LoadedTables& tables) {
  std::string text;
  for (const auto& [name, formula] : tables.mod_formulas) {
    const auto added = tables.mod_added_lines.find(name);
    text += name + "\t" + formula + "\t" +
            (added == tables.mod_added_lines.end()
                 ? std::string("built in")
                 : "mod_added.txt line " + std::to_string(added->second)) +
            "\n";
  }
  return text;
}

int listModifications(AnnotatorContext& ctx) {
  ctx.verbose = 0;
  setConstants(ctx);
  // The tables are read only after this succeeds.
  if (!loadRunTables(ctx)) {
    std::fputs(ctx.log.c_str(), stderr);
    return 0;
  }
  std::fputs(ctx.log.c_str(), stderr);  // lines of mod_added.txt that were skipped
  std::fputs(modificationListing(ctx.tables()).c_str(), stdout);
  return 1;
}

}  // namespace velmora
