#pragma once
// Glycopeptide records for unit tests: interpreted and built the way the annotation driver
// does it, their ions looked up by name, and placed peaks annotated by the whole
// glycopeptide path.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "annotation/glyco_annotation.h"
#include "chemistry/annotator_context.h"
#include "ions/glyco_ions.h"
#include "ions/interpretation.h"
#include "ions/observed_register.h"
#include "library/spectrum_record.h"
#include "test_support/plain_record.h"

namespace velmora::testing {

// Interpretation only: charge, modifications and glycan compositions of a record whose
// modification text stands in its Name line at `line`; `result` (optional) gets the outcome,
// `sites` (optional) the items and tracked sites.
inline SpectrumRecord interpretedRecord(AnnotatorContext& ctx, const std::string& sequence,
                                        int charge, const std::string& mods, int line,
                                        int* result = nullptr, ModificationSites* sites = nullptr) {
  ModificationSites own;
  SpectrumRecord r;
  r.sequence = sequence;
  r.charge = charge;
  r.mods = mods;
  r.name_line_number = line;
  r.mods_in_name = 1;
  prepareCharge(r, ctx);
  const int ok = parseModifications(r, ctx.tables(), ctx, sites ? *sites : own);
  if (result) *result = ok;
  return r;
}

// The record interpreted and its ions built into `ions`.
inline SpectrumRecord glycoRecord(AnnotatorContext& ctx, GlycoIons& ions, const std::string& sequence,
                                  int charge, const std::string& mods) {
  int ok = 0;
  SpectrumRecord r = interpretedRecord(ctx, sequence, charge, mods, 1, &ok, &ions.mods);
  if (ok) {
    buildGlycoIons(r, ctx, ions);
    checkPrecursorMz(r, ctx.tolerance, ctx);
  }
  return r;
}

inline std::string nameOf(const GlycoIons& g, uint32_t name) {
  std::string text;
  g.appendName(text, name);
  return text;
}

// The name of that text, or -1.
inline int64_t nameNamed(const GlycoIons& g, const std::string& text) {
  for (uint32_t n = 0; n < g.names.size(); ++n)
    if (g.names[n].ion_count > 0 && nameOf(g, n) == text) return n;
  return -1;
}

// The ion of that name and charge (in GlycoIons::ions), or -1.
inline int64_t ionNamed(const GlycoIons& g, const std::string& name, int charge) {
  const int64_t n = nameNamed(g, name);
  return n < 0 ? -1 : g.ionAt(static_cast<uint32_t>(n), charge);
}

inline bool hasIon(const GlycoIons& g, const std::string& name, int charge) {
  return ionNamed(g, name, charge) >= 0;
}

// m/z of an ion, or 0 when absent.
inline double mzOf(const GlycoIons& g, const std::string& name, int charge) {
  const int64_t i = ionNamed(g, name, charge);
  return i < 0 ? 0.0 : g.ions[static_cast<size_t>(i)].mz;
}

// The code under which an ion is walked, or -1.
inline int codeOfIon(const GlycoIons& g, const std::string& name, int charge) {
  const int64_t i = ionNamed(g, name, charge);
  return i < 0 ? -1 : glyco_code::codeOfSlot(g.ions[static_cast<size_t>(i)].slot);
}

inline std::set<int> chargesOf(const GlycoIons& g, const std::string& name) {
  std::set<int> out;
  const int64_t n = nameNamed(g, name);
  if (n < 0) return out;
  const GlycoName& gn = g.names[static_cast<size_t>(n)];
  for (uint32_t k = 0; k < gn.ion_count; ++k) out.insert(g.ions[gn.first_ion + k].charge);
  return out;
}

// Names of the stems (ions that lost nothing) beginning with `start`, at `charge` (0: any).
inline std::set<std::string> stemsStartingWith(const GlycoIons& g, const std::string& start,
                                               int charge = 0) {
  std::set<std::string> out;
  for (uint32_t n = 0; n < g.names.size(); ++n) {
    const GlycoName& gn = g.names[n];
    if (gn.loss != LossKind::kNone || gn.ion_count == 0) continue;
    if (charge != 0 && g.ionAt(n, charge) < 0) continue;
    const std::string text = nameOf(g, n);
    if (text.rfind(start, 0) == 0) out.insert(text);
  }
  return out;
}

// Whether any ion is made of the named one.
inline bool isParent(const GlycoIons& g, const std::string& name) {
  const int64_t n = nameNamed(g, name);
  for (const GlycoName& gn : g.names)
    if (gn.ion_count > 0 && gn.parent == n && n >= 0) return true;
  return false;
}

// Places the peaks (indices from 20), annotates the record and returns every peak's labels as
// written ("?" for none).
inline std::vector<std::string> annotatedLabels(SpectrumRecord& r, const AnnotatorContext& ctx,
                                                GlycoScratch& s,
                                                const std::vector<std::pair<double, int64_t>>& peaks) {
  setPeaks(r, peaks, 20);
  r.max_intensity = 0;
  for (const Peak& p : r.peaks) r.max_intensity = std::max(r.max_intensity, p.peak_intensity);
  resetObservedIons(s.seen, r);
  annotateGlycoRecord(r, ctx, s);
  std::vector<std::string> out;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    out.emplace_back();
    appendGlycoPeakLabels(out.back(), s, i, ctx.tolerance_unit);
  }
  return out;
}

}  // namespace velmora::testing
