/*
 * Looks up each residue's composition by its letter, without modifications, and sums a list of
 * compositions plus one water.
 */
#include "ions/fragment_builder.h"

namespace velmora {

void FragmentSteps::baseResidues(std::vector<Composition>& residue) const {
  residue.resize(static_cast<size_t>(r.length));
  for (int i = 0; i < r.length; ++i) {
    // Unsigned, because a negative char would index before the tables.
    const auto letter = static_cast<unsigned char>(r.sequence[static_cast<size_t>(i)]);
    residue[static_cast<size_t>(i)] = chem.has_residue[letter] ? chem.residue[letter] : Composition{};
  }
}

Composition FragmentSteps::neutralPeptide(const std::vector<Composition>& residue) const {
  Composition neutral;
  for (size_t i = residue.size(); i-- > 0;) neutral += residue[i];
  neutral += chem.water;
  return neutral;
}

}  // namespace velmora
