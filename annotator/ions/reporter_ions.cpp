#include "ions/reporter_ions.h"

namespace velmora {

int matchTmtIons(SpectrumRecord&, AnnotatorContext&) { return 1; }
int matchItraqIons(SpectrumRecord&, AnnotatorContext&) { return 1; }

}  // namespace velmora
