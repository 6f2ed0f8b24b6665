#pragma once
// Loading of every dictionary before the first record: element table, built-in tables and
// the user's modifications from mod_added.txt.

#include <fstream>
#include <string>

namespace velmora {

struct Diagnostics;
struct LoadedTables;
struct RunSettings;

// Reads element_mw.txt into the context's element table and fills table_hydrogen_mass.
int loadElementTable(const RunSettings& settings, LoadedTables& tables, Diagnostics& diagnostics);
// The dictionary stage of a run: element table, built-in tables, then mod_added.txt.
int loadDictionaries(const RunSettings& settings, LoadedTables& tables, Diagnostics& diagnostics);

// Opens a data file from the working directory, else from the installed data folder; the
// path it opened (absolute), or empty when neither place has the file.
std::string openDataFile(const RunSettings& settings, const std::string& name, std::ifstream& in);
// "! element_mw.txt cannot open: looked in the working directory (/home/a) and in
// /usr/local/share/velmora.\n": a data file neither place has.
std::string dataFileMissing(const RunSettings& settings, const std::string& name);

}  // namespace velmora
