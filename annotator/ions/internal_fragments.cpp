#include "ions/internal_fragments.h"

namespace velmora {

int addInternalFragments(SpectrumRecord&, AnnotatorContext&, IonPath) { return 1; }

}  // namespace velmora
