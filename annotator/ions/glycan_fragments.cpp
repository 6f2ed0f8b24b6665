#include "ions/glycan_fragments.h"

#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

void deriveGlycanCompositions(SpectrumRecord& r, AnnotatorContext&) { r.whole_glycan_index = 0; }
int enumerateGlycanSubcompositions(SpectrumRecord&, AnnotatorContext&, int) { return 1; }
int addGlycanFragments(SpectrumRecord&, AnnotatorContext&) { return 1; }
int countGlycanUnits(const std::string&) { return 0; }
bool passesNGlycanCore(const std::string&) { return true; }
std::string glycanYLabel(const std::string& composition, const AnnotatorContext&) {
  return composition;
}

}  // namespace velmora
