// Modifications named by their mass and residue, as MSFragger writes them in its assigned
// modifications: the built-in table of common Unimod modifications and the user's rows.
#pragma once

#include <string>
#include <vector>

namespace trascon {

// Where a modification sits: on a residue anywhere, or on the peptide's N- or C-terminal residue.
enum class ModSite { Residue, NTerm, CTerm };

struct MassModification {
  double mass = 0;        // monoisotopic mass shift in Da
  std::string residues;   // one-letter codes; empty for any residue at a terminus
  ModSite site = ModSite::Residue;
  std::string name;       // the annotator's name of the modification
};

// Assigned mass shifts match a row within this many Da; the tables write four decimals.
constexpr double kModMassTolerance = 0.001;

// Common Unimod modifications under the names the annotator knows.
const std::vector<MassModification>& builtinMassModifications();

// The first row that fits a mass shift on a residue: an N- or C-terminal entry (site NTerm or
// CTerm) fits rows of that site; a residue entry fits rows of that residue, and terminal rows
// restricted to residues when the residue is at that terminus.
const MassModification* findMassModification(const std::vector<MassModification>& rows, ModSite site,
                                             char residue, bool at_n_terminus, bool at_c_terminus,
                                             double mass);

}  // namespace trascon
