// MSFragger's assigned modifications (<position><residue>(<mass>), N-term(<mass>),
// C-term(<mass>)) as groups of the annotator's modification text.
#pragma once

#include <string>
#include <vector>

#include "conversion_counts.h"
#include "converter_job.h"

namespace trascon {

struct AssignedEntry {
  ModSite site = ModSite::Residue;
  long long number = 0;  // the position counted from 1; unused at a terminus
  char residue = 0;      // as written; unused at a terminus
  std::string mass_text;
  double mass = 0;
};

// False when the entry is none of the three forms or its mass is not a number.
bool parseAssignedEntry(const std::string& entry, AssignedEntry& parsed);

struct AssignedMods {
  std::vector<std::string> groups;
  std::vector<std::string> off_residue;        // entries whose position is not their residue
  std::vector<UnknownModification> unknown;    // entries that no table maps
};

// Translates the comma-separated entries: first the fixed translations, then the user's rows
// and the built-in table by mass. An N-terminal modification goes on position 0, a C-terminal
// one on the last residue. An entry on an N whose mass is one of glycan_masses is the glycan
// that the row's glycan group already holds.
AssignedMods translateAssignedMods(const ConverterJob& job, const std::string& peptide,
                                   const std::string& assigned, const std::vector<double>& glycan_masses);

}  // namespace trascon
