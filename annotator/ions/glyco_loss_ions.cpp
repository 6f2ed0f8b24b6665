#include "ions/glyco_loss_ions.h"

namespace velmora {

int addGlycoNeutralLossIons(SpectrumRecord&, AnnotatorContext&) { return 1; }

}  // namespace velmora
