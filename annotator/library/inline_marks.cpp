/*
 * Separates a peptide as written into bare residues and bracketed marks, going left to right, and
 * cuts the peptide out of a Name line. The marks are views into the caller's text, so that text
 * must outlive them.
 */
#include "library/inline_marks.h"

namespace velmora {

namespace {

// Length of a bracketed mark starting at `at` (the opening bracket), 0 when there is none.
size_t markLength(std::string_view peptide, size_t at) {
  const char open = peptide[at];
  if (open != '(' && open != '[') return 0;
  const char close = open == '(' ? ')' : ']';
  for (size_t i = at + 1; i < peptide.size(); ++i) {
    const char c = peptide[i];
    // In "M(O)K" with `at` 1 the closing bracket is at 3, which gives length 3; "()" gives 0.
    if (c == close) return i > at + 1 ? i - at + 1 : 0;
    if (c == '(' || c == '[' || c == ')' || c == ']') return 0;
  }
  return 0;
}

}  // namespace

MarkedPeptide readInlineMarks(std::string_view peptide) {
  MarkedPeptide out;
  if (peptide.find_first_of("([") == std::string_view::npos) {
    out.residues = peptide;
    return out;
  }
  size_t i = 0;
  // The N-terminus: "n" and its mark before the first residue.
  if (peptide.size() > 1 && peptide[0] == 'n') {
    // A mark that would end the peptide is not taken, as no residue follows it.
    if (const size_t length = markLength(peptide, 1); length > 0 && 1 + length < peptide.size()) {
      out.marks.push_back({0, peptide.substr(0, 1 + length)});
      i = 1 + length;
    }
  }
  while (i < peptide.size()) {
    const size_t length = out.residues.empty() ? 0 : markLength(peptide, i);
    if (length == 0) {
      out.residues += peptide[i++];
      continue;
    }
    // For "AM(O)K", i is 2 and two residues are stored: position 1, text "M(O)".
    out.marks.push_back({out.residues.size() - 1, peptide.substr(i - 1, length + 1)});
    i += length;
  }
  return out;
}

std::string_view namePeptide(std::string_view name_line) {
  constexpr size_t kNamePrefix = 6;  // "Name: "
  const size_t slash = name_line.find('/');
  // The line must hold at least six characters, or substr throws.
  return name_line.substr(kNamePrefix, slash == std::string_view::npos ? std::string_view::npos
                                                                       : slash - kNamePrefix);
}

}  // namespace velmora
