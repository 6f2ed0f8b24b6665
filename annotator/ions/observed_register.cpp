#include "ions/observed_register.h"

#include "library/spectrum_record.h"

namespace velmora {

void resetObservedIons(SpectrumRecord& r) {
  r.precursor_water_loss_seen = 0;
  r.precursor_ammonia_loss_seen = 0;
  r.observed_flags.reset(r.abs_charge, r.length);
  r.nterm_seen.clear();
  r.cterm_seen.clear();
}

void recordObservedIon(SpectrumRecord&, AnnotatorContext&, int) {}
bool acceptConditionalIon(SpectrumRecord&, const std::string&, int) { return true; }

}  // namespace velmora
