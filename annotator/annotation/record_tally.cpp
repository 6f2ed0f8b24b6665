#include "annotation/record_tally.h"

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "library/spectrum_record.h"

namespace velmora {

RecordTally tallyRecord(const SpectrumRecord& r, const PlainScratch* plain,
                        const GlycoScratch* glyco) {
  RecordTally t;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const Peak& p = r.peaks[i];
    // The stored intensity is the integer part plus one.
    const double intensity = static_cast<double>(p.peak_intensity - 1);
    const bool assigned = plain ? !plain->labels.empty(i) : !glyco->labels.empty(i);
    t.peaks += 1;
    t.intensity += intensity;
    // Selected, not branched on (the sum starts at +0 and adds integers: +0 changes nothing).
    t.assigned_peaks += assigned ? 1 : 0;
    t.assigned_intensity += assigned ? intensity : 0.0;
  }
  return t;
}

}  // namespace velmora
