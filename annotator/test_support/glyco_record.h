#pragma once
// Glycopeptide records for unit tests: interpreted and built the way the annotation driver
// does it, up to the glycan fragments (and optionally the glycopeptide loss ions).

#include <string>
#include <utility>
#include <vector>

#include "ions/glycan_fragments.h"
#include "ions/glyco_loss_ions.h"
#include "ions/interpretation.h"
#include "ions/ion_tables.h"
#include "ions/mod_loss_ions.h"
#include "library/spectrum_record.h"
#include "shell/context.h"
#include "test_support/plain_record.h"

namespace velmora::testing {

enum class GlycoStage { kFragments, kModLosses, kAllLosses };

// Interpretation only: charge, modifications and glycan compositions of a record whose
// modification text stands in its Name line at `line`; `result` (optional) gets the outcome.
inline SpectrumRecord interpretedRecord(AnnotatorContext& ctx, const std::string& sequence,
                                        int charge, const std::string& mods, int line,
                                        int* result = nullptr) {
  SpectrumRecord r;
  r.sequence = sequence;
  r.charge = charge;
  r.mods = mods;
  r.name_line_number = line;
  r.mods_in_name = 1;
  prepareCharge(r, ctx);
  const int ok = parseModifications(r, ctx);
  if (result) *result = ok;
  return r;
}

inline SpectrumRecord glycoRecord(AnnotatorContext& ctx, const std::string& sequence, int charge,
                                  const std::string& mods,
                                  GlycoStage stage = GlycoStage::kFragments) {
  int ok = 0;
  SpectrumRecord r = interpretedRecord(ctx, sequence, charge, mods, 1, &ok);
  if (!ok) return r;
  buildGlycopeptideIons(r, ctx);
  for (int i = 1; i <= r.glycan_composition_count; ++i)
    if (!enumerateGlycanSubcompositions(r, ctx, i)) return r;
  addGlycanFragments(r, ctx);
  if (stage == GlycoStage::kFragments) return r;
  if (ctx.use_ppm) addGlycoModLossIons(r, ctx);
  if (stage == GlycoStage::kAllLosses) addGlycoNeutralLossIons(r, ctx);
  return r;
}

// The code under which an ion of this name and charge is indexed, or -1.
inline int codeOfIon(SpectrumRecord& r, const std::string& name, int charge) {
  for (const auto& [code, family] : r.theo_ions.families) {
    (void)family;
    for (const TheoIon& ion : r.theo_ions.ions(code))
      if (ion.name == name && ion.charge == charge) return code;
  }
  return -1;
}

// m/z of an ion of the main table, or 0 when absent.
inline double mzOf(const SpectrumRecord& r, const std::string& name, int charge) {
  auto it = r.ion_formula_table.find(name);
  if (it == r.ion_formula_table.end()) return 0.0;
  auto z = it->second.find(charge);
  return z == it->second.end() ? 0.0 : z->second.mz;
}

// Replaces the record's peaks, without labels; indices from 20.
inline void placePeaks(SpectrumRecord& r, const std::vector<std::pair<double, int64_t>>& peaks) {
  setPeaks(r, peaks, 20);
}

// The labels of every peak without the opening double quote.
inline std::vector<std::string> peakLabels(const SpectrumRecord& r) {
  std::vector<std::string> out;
  for (const Peak& p : r.peaks) out.push_back(p.peak_annotation.substr(1));
  return out;
}

}  // namespace velmora::testing
