#include "annotation/isotope_labels.h"

namespace velmora {

int findIsotopePeaks(SpectrumRecord&, AnnotatorContext&, int, int, const std::string&, double) {
  return 0;
}
int labelIsotopePeaks(SpectrumRecord&, AnnotatorContext&, IonPath) { return 1; }

}  // namespace velmora
