#pragma once
// Modifications as the field's readers name them. A built-in modification is written with the
// Unimod entry (title and record id) that has the same composition and lists the residue it
// stands on (or the terminus it stands at); otherwise, and for every modification of the
// user's mod_added.txt, it is written as its composition. One choice serves the ProForma
// analyte of the mzSpecLib file and the modified sequence of the assay library.

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

struct UnimodEntry {
  std::string_view title;    // "Deamidated"
  int accession;             // Unimod record id: "UniMod:7"
  std::string_view formula;  // Unimod's delta composition ("H-1N-1O"; isotopes as "[13C4]")
  std::string_view sites;    // blank-separated: "Q", "^" (N-term), "$" (C-term), "Q^", "N$"
};

// Where a modification is written: on its residue, or on the peptide's terminus.
enum class ModPlace : uint8_t { kResidue, kNTerm, kCTerm };

struct ModNotation {
  const UnimodEntry* unimod = nullptr;  // null: written as its composition
  ModPlace place = ModPlace::kResidue;
  bool mark = false;  // a built-in row without composition ("allo", "Dstereo"): no mass
};

// The notation of modification `name` on `residue` at 0-based `position` of a peptide of
// `length` residues; `builtin` is false for a row of mod_added.txt.
ModNotation notateModification(std::string_view name, bool builtin, char residue, int position,
                               int length);

// The Unimod entries the built-in table is written with, and one by its title (null if none).
std::span<const UnimodEntry> unimodEntries();
const UnimodEntry* unimodEntry(std::string_view title);

}  // namespace velmora
