#pragma once
// The counts of one annotated record that the closing summary adds up over the library.

#include <cstddef>
#include <cstdint>

#include "annotation/assay_library.h"
#include "annotation/record_quality.h"

namespace velmora {

struct GlycoScratch;
struct PlainScratch;
struct SpectrumRecord;

struct RecordTally {
  int64_t peaks = 0;
  int64_t assigned_peaks = 0;  // peaks that got at least one label in this run
  double intensity = 0.0;      // of all peaks, each its integer part (the stored value less one)
  double assigned_intensity = 0.0;
};

// A record as it is written, in the thread that annotated it: the record, the match records of
// the path it was annotated on (the other null) and its counts.
struct WrittenRecord {
  const SpectrumRecord* record = nullptr;
  const PlainScratch* plain = nullptr;
  const GlycoScratch* glyco = nullptr;
  RecordTally tally;
  AssayTally assay;  // what the assay library took of it
  RecordQuality quality;
  // The bins of its b and y label deviations (kLabelErrorBins over the tolerance window).
  const uint8_t* error_bins = nullptr;
  size_t error_bin_count = 0;
  bool filtered = false;  // written to <output>.filtered.msp
  int64_t ordinal = 0;    // 0-based place of the record in the library
};

// The labels come from `plain` or else `glyco`, the scratch of the path that annotated the
// record.
RecordTally tallyRecord(const SpectrumRecord& r, const PlainScratch* plain, const GlycoScratch* glyco);

}  // namespace velmora
