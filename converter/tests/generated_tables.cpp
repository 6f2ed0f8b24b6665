/*
 * Builds large result tables together with the MGF spectra their rows refer to, one writer for
 * MSFragger and one for pGlyco. Each writer takes a kind from the row number by a remainder (11 or
 * 9), which decides what is changed in the row or its spectrum; the kinds left alone are plain
 * rows that convert. Nothing is random, so a failing run can be repeated with the same row count.
 * Tables and spectra grow in strings and go to the scratch directory only after the loop.
 */
#include "generated_tables.h"

#include <string>

namespace trascon::testing {

namespace {

// One MGF block with a few peaks that vary with the scan; `end` false leaves out its END IONS
// line, and `faulty_peak` adds a peak line the annotator could not read.
std::string mgfBlock(const std::string& title, int scan, bool end, bool faulty_peak) {
  std::string block = "BEGIN IONS\nTITLE=" + title + "\nPEPMASS=" + std::to_string(400 + scan % 500) + ".25 1000\n";
  for (int peak = 1; peak <= 12; ++peak)
    block += std::to_string(100 + peak * 37 + scan % 29) + "." + std::to_string(peak * 7 % 10) + " " +
             std::to_string(peak * (scan % 13 + 1)) + ".0\n";
  if (faulty_peak) block += "150 nan\n";
  return block + (end ? "END IONS\n" : "");
}

}  // namespace

void writeMixedMSFraggerTable(const ScratchDir& dir, int rows) {
  const std::string fixture = readFile(fixturePath("msfragger/psm.tsv"));
  std::string table = fixture.substr(0, fixture.find('\n') + 1);
  std::string mgf[3], plain_mgf;
  for (int row = 1; row <= rows; ++row) {
    const int kind = row % 11;
    // 3 and 11 share no factor, so within 33 rows each kind meets each of the three runs: kind 7
    // is row 7 in run2, row 18 in run1 and row 29 in run3.
    const int raw = row % 3;
    const std::string scan = std::to_string(row);
    const std::string title = "run" + std::to_string(raw + 1) + "." + scan + "." + scan + ".2";
    std::string peptide = "PEPTCK", charge = "2", score = "12.5", assigned = "5C(57.0215)", observed;
    if (kind == 2) score = "3";
    if (kind == 3) peptide = "PEPT1CK";
    if (kind == 4) charge = "100";
    if (kind == 5) assigned = "4M(15.9949)";
    // PEPTCK has E at 2 and P at 3, so here the residue fits and only the mass is unknown (row 17
    // gets 2E, row 6 gets 3P). Kind 5 is the opposite case: a known mass on position 4, which is T
    // and not M.
    if (kind == 6) assigned = row % 2 ? "2E(305.0682)" : "3P(12.3456)";
    if (kind == 9) {
      charge = "0";
      observed = "Mod1: shift";
    }
    if (kind == 10) {
      peptide = "PENGTCK";
      assigned = "6C(57.0215)";
      observed = "HexNAc(2)Hex(" + std::to_string(row % 7) + ")";
    }
    table += tableRow(27, {{0, title}, {2, peptide}, {5, charge}, {6, std::to_string(row * 3)},
                           {12, "4" + scan + ".2514"}, {13, "0.0" + std::to_string(row % 10)}, {15, score},
                           {17, "0.99"}, {19, "0"}, {23, assigned}, {24, observed}, {26, "sp|P" + scan + "|T"}}) +
             "\n";
    if (row % 97 == 0) table += "\n";
    if (kind == 1) continue;
    mgf[raw] += mgfBlock(title, row, kind != 7, kind == 8);
    // Passing row + 1 changes the precursor mass and the peaks under an unchanged title, so a
    // spectrum wrongly taken from run2.mgf shows in the output.
    if (raw == 1) plain_mgf += mgfBlock(title, row + 1, true, false);  // the calibrated one wins
  }
  dir.write("psm.tsv", table);
  for (int raw = 0; raw < 3; ++raw) dir.write("run" + std::to_string(raw + 1) + "_calibrated.mgf", mgf[raw]);
  dir.write("run2.mgf", plain_mgf);
}

void writeMixedPGlycoTable(const ScratchDir& dir, int rows) {
  std::string table =
      tableRow(37, {{0, "GlySpec"}, {3, "Scan"}, {7, "Charge"}, {8, "Rank"}, {9, "Peptide"}, {10, "Mod"},
                    {12, "Glycan(N,H,A,F)"}, {18, "GlySite"}, {19, "TotalScore"}}) +
      "\n";
  std::string mgf;
  for (int row = 1; row <= rows; ++row) {
    const int kind = row % 9;
    const std::string scan = std::to_string(row);
    const std::string title = "run2." + scan + "." + scan + ".3.0.dta";
    // The defaults fit the peptide: C is residue 3 and J is residue 4. Kind 3 points the site at
    // the L, kind 4 names position 9 of 7 residues, and kind 6 puts a [C] entry on the L.
    std::string peptide = "ALCJGTK", site = "4", rank = "1", mods = "3,Carbamidomethyl[C];";
    if (kind == 2) rank = "2";
    if (kind == 3) site = "2";
    if (kind == 4) mods = "0,Acetyl[AnyN-term];9,Oxidation[M];";
    if (kind == 5) peptide = "ALCJGT*";
    if (kind == 6) mods = "2,[C];";
    table += tableRow(37, {{0, title}, {3, scan}, {6, "9" + scan + ".35"}, {7, "3"}, {8, rank}, {9, peptide},
                           {10, mods}, {12, std::to_string(row % 5) + " 5 0 1"}, {18, site}, {19, "20"}}) +
             "\n";
    if (kind != 1) mgf += mgfBlock(title, row, kind != 7, kind == 8);
  }
  dir.write("result.txt", table);
  dir.write("run2_HCDFT.mgf", mgf);
}

}  // namespace trascon::testing
