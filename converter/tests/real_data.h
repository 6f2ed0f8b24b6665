// The real search-result tables and their companion MGF files, read where they lie.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace trascon::testing {

struct RealTable {
  const char* folder;     // under real/ and companions/
  const char* table;
  const char* keyword;    // engine keyword of the command line
  long long records;      // records written
  const char* user_mods;  // trascon_mods.txt for the table's own modifications
  const char* mod_added;  // the annotator's formulas for the names of user_mods
};

inline void PrintTo(const RealTable& table, std::ostream* os) { *os << table.folder << "/" << table.table; }

// Every table that has spectra beside it, with what its conversion gives.
const std::vector<RealTable>& realTables();
std::string sharedDataPath(const std::string& relative);
bool sharedDataPresent();
// Links the table and the MGF files of its companion folder into dir and writes the table's
// trascon_mods.txt there; returns the table's path there.
std::string linkRealTable(const ScratchDir& dir, const RealTable& table);
long long countRecords(const std::string& msp);

}  // namespace trascon::testing
