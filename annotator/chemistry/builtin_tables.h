#pragma once
// The fixed tables of the annotator: residues, modifications, glycan units, tracked
// modifications, losses, side-chain fragments, reporters and glycan ion tables.

namespace velmora {

struct LoadedTables;
struct RunSettings;

// Mass constants and the ion-type code map; the first step of every run.
void setConstants(RunSettings& settings);
// Every built-in dictionary row (entered before the user's mod_added.txt is read).
void fillBuiltinTables(LoadedTables& tables);

}  // namespace velmora
