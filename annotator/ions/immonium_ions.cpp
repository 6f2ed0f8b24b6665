#include "ions/immonium_ions.h"

namespace velmora {

void addImmoniumIons(SpectrumRecord&, AnnotatorContext&, IonPath) {}

}  // namespace velmora
