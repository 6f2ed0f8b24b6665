#pragma once

#include <string>

namespace velmora {

struct Diagnostics;
struct LoadedTables;

// Checks that every unit code of a glycan name ("G:" + composition) has a glycan unit row;
// reports each unknown code and marks the run failed.
void checkGlycanName(const std::string& name, const LoadedTables& tables,
                     Diagnostics& diagnostics);

}  // namespace velmora
