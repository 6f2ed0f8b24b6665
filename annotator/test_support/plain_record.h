#pragma once
// Plain peptide records for unit tests: built the way the annotation driver does it, their
// ions looked up by name, and peaks given as (m/z, stored intensity) pairs annotated by the
// whole plain path.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "ions/interpretation.h"
#include "ions/modification_sites.h"
#include "ions/observed_register.h"
#include "ions/plain_ions.h"
#include "library/spectrum_record.h"

namespace velmora::testing {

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
    r.peaks.push_back(p);
  }
}

// Sequence, charge and modification text, then the charge, the modification sites and the
// typed ions (all but the internal pieces) built into `s.ions` as the annotation driver does it.
inline SpectrumRecord plainRecord(AnnotatorContext& ctx, PlainScratch& s, const std::string& sequence,
                                  int charge, const std::string& mods = "0") {
  SpectrumRecord r;
  r.sequence = sequence;
  r.charge = charge;
  r.mods = mods;
  prepareCharge(r, ctx);
  if (readModificationSites(r, ctx.tables(), ctx, s.ions.mods)) {
    buildPlainIons(r, ctx, s.ions);
    checkPrecursorMz(r, ctx.tolerance, ctx);
  }
  return r;
}

inline std::string nameOf(const PlainIons& ions, const IonKind& kind) {
  std::string text;
  ions.appendName(text, kind);
  return text;
}

// The ion of that name and charge under a code; the test fails when there is none.
inline const TheoreticalIon& ionNamed(const PlainIons& ions, PlainCode code, const std::string& name,
                                      int z = 1) {
  for (const TheoreticalIon& ion : ions.code(code))
    if (ion.kind.charge == z && nameOf(ions, ion.kind) == name) return ion;
  ADD_FAILURE() << name << "^" << z << " is absent";
  static const TheoreticalIon kNone;
  return kNone;
}

// Places the peaks, annotates the record and returns every peak's labels as written ("?" for
// none).
inline std::vector<std::string> annotatedLabels(SpectrumRecord& r, const AnnotatorContext& ctx,
                                                PlainScratch& s,
                                                const std::vector<std::pair<double, int64_t>>& peaks) {
  setPeaks(r, peaks);
  r.max_intensity = 0;
  for (const Peak& p : r.peaks) r.max_intensity = std::max(r.max_intensity, p.peak_intensity);
  resetObservedIons(s.seen, r);
  annotatePlainRecord(r, ctx, s);
  std::vector<std::string> out;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    out.emplace_back();
    appendPeakLabels(out.back(), s, i, ctx.tolerance_unit);
  }
  return out;
}

}  // namespace velmora::testing
