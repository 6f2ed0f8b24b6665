/*
 * Adds up one annotated record's peaks and intensities, in total and for the labelled peaks alone,
 * in a single pass.
 */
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
    // Labels are looked up by peak index, so the scratch must still hold this record's; `glyco` is
    // dereferenced whenever `plain` is null.
    const bool assigned = plain ? !plain->labels.empty(i) : !glyco->labels.empty(i);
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
