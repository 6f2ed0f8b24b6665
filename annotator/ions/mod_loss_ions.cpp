#include "ions/mod_loss_ions.h"

namespace velmora {

int addModLossIons(SpectrumRecord&, AnnotatorContext&) { return 1; }

}  // namespace velmora
