/*
 * Finds the name of a modification from its mass shift and position by searching rows in order,
 * either the built-in ones or a caller's. A row must match in mass, site and residue, and the
 * first that does wins, so row order decides where rows overlap. The result points into the
 * searched vector and holds only while that vector is unchanged; it is null when no row fits.
 */
#include "mass_modifications.h"

#include <cmath>

namespace trascon {

// Rows for the same residue can lie close in mass. Phospho and Sulfo on S differ by 0.009516 Da,
// so with a tolerance of 0.001 a shift of 79.9663 fits Phospho alone; a much wider tolerance would
// leave the choice to row order.
const std::vector<MassModification>& builtinMassModifications() {
  using enum ModSite;
  // Unimod monoisotopic masses. Carbamidomethyl C and Oxidation M are normally caught first by
  // the fixed translations to CAM and Oxidation; they stay here for the entries those miss.
  static const std::vector<MassModification> rows = {
      {57.021464, "CDEHKSTY", Residue, "Carbamidomethyl"},
      {57.021464, "", NTerm, "Carbamidomethyl"},
      {15.994915, "CHKMPWY", Residue, "Oxidation"},
      {31.989829, "CMW", Residue, "Dioxidation"},
      {79.966331, "STY", Residue, "Phospho"},
      {79.956815, "STY", Residue, "Sulfo"},
      {42.010565, "KSTY", Residue, "Acetyl"},
      {42.010565, "", NTerm, "Acetyl"},
      {0.984016, "NQR", Residue, "Deamidated"},
      // Cyclisation of an N-terminal glutamine or glutamate.
      {-17.026549, "Q", NTerm, "Gln->pyro-Glu"},
      {-18.010565, "E", NTerm, "Glu->pyro-Glu"},
      {14.015650, "CDEHKNQRST", Residue, "Methyl"},
      {14.015650, "", NTerm, "Methyl"},
      {14.015650, "", CTerm, "Methyl"},
      {28.031300, "KNR", Residue, "Dimethyl"},
      {28.031300, "", NTerm, "Dimethyl"},
      {42.046950, "KR", Residue, "Trimethyl"},
      {114.042927, "CKST", Residue, "GlyGly"},
      {43.005814, "CKMR", Residue, "Carbamyl"},
      {43.005814, "", NTerm, "Carbamyl"},
      {58.005479, "CKW", Residue, "Carboxymethyl"},
      {71.037114, "CK", Residue, "Propionamide"},
      {27.994915, "KST", Residue, "Formyl"},
      {27.994915, "", NTerm, "Formyl"},
      {44.985078, "WY", Residue, "Nitro"},
      {229.162932, "HKST", Residue, "TMT6plex"},
      {229.162932, "", NTerm, "TMT6plex"},
      {144.102063, "HKSTY", Residue, "iTRAQ4plex"},
      {144.102063, "", NTerm, "iTRAQ4plex"},
      {21.981943, "DE", Residue, "Cation:Na"},
      {21.981943, "", CTerm, "Cation:Na"},
      {-0.984016, "", CTerm, "Amidated"},
  };
  return rows;
}

namespace {

bool holds(const std::string& residues, char residue) { return residues.find(residue) != std::string::npos; }

bool fits(const MassModification& row, ModSite site, char residue, bool at_n_terminus, bool at_c_terminus) {
  // A terminal entry needs a row of its own terminus; an empty residue list there accepts any
  // residue.
  if (site != ModSite::Residue)
    return row.site == site && (row.residues.empty() || holds(row.residues, residue));
  // For a residue entry an empty list fits nothing. A shift of -17.0265 on a Q that opens the
  // peptide passes here and then fits the Q row for the N-terminus, while the N-terminal Acetyl
  // row without residues is refused.
  if (!holds(row.residues, residue)) return false;
  switch (row.site) {
    case ModSite::Residue: return true;
    case ModSite::NTerm: return at_n_terminus;
    case ModSite::CTerm: return at_c_terminus;
  }
  return false;
}

}  // namespace

const MassModification* findMassModification(const std::vector<MassModification>& rows, ModSite site,
                                             char residue, bool at_n_terminus, bool at_c_terminus,
                                             double mass) {
  for (const MassModification& row : rows)
    if (std::fabs(row.mass - mass) <= kModMassTolerance && fits(row, site, residue, at_n_terminus, at_c_terminus))
      return &row;
  return nullptr;
}

}  // namespace trascon
