#include "library/record_tally.h"

#include "library/spectrum_record.h"

namespace velmora {

RecordTally tallyRecord(const SpectrumRecord& r) {
  RecordTally t;
  for (const Peak& p : r.peaks) {
    // The stored intensity is the integer part plus one.
    const double intensity = static_cast<double>(p.peak_intensity - 1);
    const bool assigned = p.peak_annotation != "\"";
    t.peaks += 1;
    t.intensity += intensity;
    if (assigned) {
      t.assigned_peaks += 1;
      t.assigned_intensity += intensity;
    }
  }
  return t;
}

}  // namespace velmora
