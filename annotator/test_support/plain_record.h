#pragma once
// Records for unit tests of the ion families and labellers: a record interpreted the way the
// annotation driver does it, and peaks given as (m/z, stored intensity) pairs.

#include <string>
#include <utility>
#include <vector>

#include "ions/interpretation.h"
#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora::testing {

// Sequence, charge and modification text, then charge preparation, modification parsing and
// the theoretical-ion build (residues, b/a/y, precursor, immonium ions).
inline SpectrumRecord interpretedRecord(AnnotatorContext& ctx, const std::string& sequence,
                                        int charge, const std::string& mods = "0") {
  SpectrumRecord r;
  r.sequence = sequence;
  r.charge = charge;
  r.mods = mods;
  prepareCharge(r, ctx);
  parseModifications(r, ctx);
  buildPeptideIons(r, ctx);
  return r;
}

// Replaces the record's peaks, (m/z, stored intensity) each, without labels; peak indices
// start at `first_index`.
inline void setPeaks(SpectrumRecord& r, const std::vector<std::pair<double, int64_t>>& peaks,
                     int first_index = 10) {
  r.first_peak_index = first_index;
  r.peaks.clear();
  for (const auto& [mz, intensity] : peaks) {
    Peak p;
    p.peak_mz = mz;
    p.peak_intensity = intensity;
    p.peak_annotation = "\"";
    r.peaks.push_back(p);
  }
  r.peak_order_ready = 0;
}

// The labels of every peak, without the opening double quote ("" for a peak without label).
inline std::vector<std::string> labels(const SpectrumRecord& r) {
  std::vector<std::string> out;
  for (const Peak& p : r.peaks) out.push_back(p.peak_annotation.substr(1));
  return out;
}

}  // namespace velmora::testing
