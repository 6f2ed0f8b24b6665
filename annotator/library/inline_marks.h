#pragma once
// Modified residues written inside the peptide of a Name line, as several library-building
// tools do: a residue followed by its mark in round or square brackets ("M(O)", "C(Cam)",
// "M[147]", "C[160]"), and the peptide's N-terminus as "n[43]" (or "n(...)") before the first
// residue. The modification itself is read from the record's modification text; the marks are
// only taken out of the peptide.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct InlineMark {
  size_t position = 0;    // 0-based position of the marked residue in the peptide without marks
  std::string_view text;  // as written, with its residue or "n": "M(O)", "n[43]"
};

struct MarkedPeptide {
  std::string residues;  // the peptide without its marks
  std::vector<InlineMark> marks;
};

// Splits a peptide into its residues and marks. A bracket that is not closed, is empty, holds
// another bracket or has no residue to mark is left in the residues as written (where the
// residue check then names it).
MarkedPeptide readInlineMarks(std::string_view peptide);

// The peptide of a Name line ("Name: <peptide>/<charge>..."): up to the first "/".
std::string_view namePeptide(std::string_view name_line);

}  // namespace velmora
