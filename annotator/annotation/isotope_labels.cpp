#include "annotation/isotope_labels.h"

namespace velmora {

int labelIsotopePeaks(SpectrumRecord&, AnnotatorContext&, IonPath) { return 1; }

}  // namespace velmora
