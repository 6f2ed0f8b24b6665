#pragma once
// The figures of one annotated record that the per-record table, the quality filters and the
// closing hints read: measured by the annotating thread from the record's statistics and match
// records, as typed values; their text is made once, when the record's row is written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_filters.h"

namespace velmora {

struct AnnotatorContext;
struct RunSettings;
struct GlycoScratch;
struct PlainScratch;
struct RecordTally;
struct SpectrumRecord;

// The evidence a glycopeptide record's spectrum lacks for the glycan it claims, one bit each.
enum EvidenceBit : unsigned {
  kNoHexNAcOxonium = 1u << 0,  // {G} (204.087) not found
  kNoNeuAcOxonium = 1u << 1,   // NeuAc claimed, neither {S} (292.103) nor {S}-H2O (274.092)
  kNoNeuGcOxonium = 1u << 2,   // NeuGc claimed, neither {Sg} (308.098) nor {Sg}-H2O (290.087)
  kNoFucoseYIon = 1u << 3,     // fucose claimed, no Y ion whose glycan part holds it
  kNoYIon = 1u << 4,           // no Y ion of the peptide with a part of its glycan
  kNoY0OrY1 = 1u << 5,         // neither Y0 nor Y1
};
inline constexpr int kEvidenceCount = 6;
// "no-HexNAc-oxonium", "no-NeuAc-oxonium", ... for bit i.
const char* evidenceName(int i);

// The kinds of diagnostics a record's annotation gave, one bit each.
enum WarningBit : unsigned {
  kWarnPrecursor = 1u << 0,   // recorded precursor m/z far from the theoretical one
  kWarnUnknownIon = 1u << 1,  // ions of an unknown series
  kWarnOther = 1u << 2,
};

// Deviations of the matched b and y labels (their own peak, any charge, losses included) are
// counted in this many equal bins over the tolerance window.
inline constexpr int kLabelErrorBins = 200;

struct RecordQuality {
  double assigned_fraction = 0.0;  // 1 - Unassigned_all: the counted intensity assigned
  bool has_precursor_error = false;
  double precursor_error = 0.0;    // the Comment's Theo_mz_diff, in the run's unit
  int32_t cleavages = 0;           // length - 1
  int32_t cleavages_explained = 0; // by a b or y fragment of either side
  // Glycopeptide records only.
  bool glycopeptide = false;
  int32_t y_ions = 0;              // distinct Y-ion names matched
  int32_t ladder_steps = 0;        // of Y0 .. Y9
  int32_t oxonium_ions = 0;        // distinct oxonium names matched
  unsigned missing_evidence = 0;   // EvidenceBit
  unsigned warnings = 0;           // WarningBit
  // A precursor warning whose difference is n 13C spacings (n = 1..3) over the charge, within
  // the tolerance: n; another precursor warning: -1; none: 0.
  int8_t isotope_offset = 0;
  bool ion_trap = false;           // the Comment line says Inst=it
  unsigned failed = 0;             // FilterBit of the filters the record fails
};

// Measures an annotated record; `plain` or `glyco` is the scratch of its path, `log` the
// diagnostics its annotation added. The bins of its b and y label deviations are appended to
// `error_bins`.
RecordQuality measureRecord(const SpectrumRecord& r, const RunSettings& ctx,
                            const PlainScratch* plain, const GlycoScratch* glyco,
                            std::string_view log, std::vector<uint8_t>& error_bins);

// The filters the record fails.
unsigned failedFilters(const RecordQuality& q, const RecordFilters& filters);

// Share of the backbone cleavages explained; 0 for a record without cleavages.
inline double coverageOf(const RecordQuality& q) {
  return q.cleavages > 0 ? static_cast<double>(q.cleavages_explained) / q.cleavages : 0.0;
}

}  // namespace velmora
