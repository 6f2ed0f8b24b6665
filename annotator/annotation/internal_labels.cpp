#include "annotation/internal_labels.h"

namespace velmora {

int labelInternalFragments(SpectrumRecord&, AnnotatorContext&, int) { return 1; }

}  // namespace velmora
