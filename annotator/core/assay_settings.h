#pragma once
// What --assay-library, --assay-fragments, --assay-min-fragments and --assay-ions ask for.

#include <string>

namespace velmora {

// The ions a transition may be, besides b and y.
struct AssayIons {
  bool y_ion = false;    // Y: the peptide with part of its glycan
  bool b_prime = false;  // b': a b ion that lost its glycan or a part of it
  bool y_prime = false;  // y'
  bool oxonium = false;
};

struct AssaySettings {
  std::string path;       // the transition table (empty: none)
  int fragments = 6;      // transitions per record at most
  int min_fragments = 3;  // a record with fewer is left out
  AssayIons ions;
};

}  // namespace velmora
