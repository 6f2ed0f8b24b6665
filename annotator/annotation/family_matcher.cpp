#include "annotation/family_matcher.h"

namespace velmora {

int matchIonFamily(SpectrumRecord&, AnnotatorContext&, int) { return 1; }
void resetCandidates(SpectrumRecord&) {}
void commitCandidates(SpectrumRecord&, AnnotatorContext&) {}
int chooseIsotopeGroup(SpectrumRecord&) { return 0; }

}  // namespace velmora
