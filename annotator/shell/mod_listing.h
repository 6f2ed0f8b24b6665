#pragma once
// --list-mods: every modification name a run knows, with its formula and where it comes from
// (the built-in table, or the line of mod_added.txt that added it).

#include <string>

namespace velmora {

struct AnnotatorContext;
struct LoadedTables;

// One line per name, in name order: name, formula and origin, separated by tabs.
std::string modificationListing(const LoadedTables& tables);

// Loads the dictionaries as a run would and prints the listing; 0 (with the messages on
// standard error) when they cannot be loaded.
int listModifications(AnnotatorContext& ctx);

}  // namespace velmora
