#pragma once
// The quality filters a run applies to its annotated records: a record that fails one is
// written to <output>.filtered.msp instead of the output.

namespace velmora {

// One bit per filter, in the order the summary and the table name them.
enum FilterBit : unsigned {
  kFilterMinAssigned = 1u << 0,         // --min-assigned: share of the intensity assigned
  kFilterMaxPrecursorError = 1u << 1,   // --max-precursor-error: in the run's unit
  kFilterMinCoverage = 1u << 2,         // --min-coverage: backbone cleavages explained
  kFilterGlycanEvidence = 1u << 3,      // --require-glycan-evidence
};
inline constexpr int kFilterCount = 4;

struct RecordFilters {
  unsigned active = 0;  // FilterBit of the filters asked for
  double min_assigned = 0.0;
  double max_precursor_error = 0.0;
  double min_coverage = 0.0;

  bool any() const { return active != 0; }
};

// "min-assigned", "max-precursor-error", "min-coverage", "glycan-evidence" for bit i.
inline const char* filterName(int i) {
  constexpr const char* kNames[kFilterCount] = {"min-assigned", "max-precursor-error",
                                                "min-coverage", "glycan-evidence"};
  return kNames[i];
}

}  // namespace velmora
