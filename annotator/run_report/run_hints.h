#pragma once
// What the records of a run say about the whole library, gathered as they are written, and the
// hints made of it at the end of the run: a ppm run on a low-resolution library, a library that
// needs recalibration, the precursor warnings by cause, and the records the quality filters
// removed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/record_quality.h"
#include "core/record_filters.h"

namespace velmora {

struct WrittenRecord;

// Every hint line begins so, in the summary and in the log.
inline constexpr std::string_view kHintMark = "Hint: ";

// A ppm run whose b and y label errors lie at least this share in the outer half of the
// tolerance window looks like a low-resolution library: errors spread evenly over the window
// give one half, errors of a well-measured library cluster near zero. Measured at 20 ppm on the
// real libraries: the ion-trap BSA library 0.51, CHO HCD 0.05, the converted fpics table 0.008,
// the glycopeptide tables 0.006, the example library 0.
inline constexpr double kLowResolutionOuterShare = 0.35;
// Fewer b and y labels than this tell nothing about the spread or the median.
inline constexpr int64_t kLowResolutionMinLabels = 100;

struct RunQuality {
  std::array<int64_t, kLabelErrorBins> error_bins{};  // b and y label deviations over the window
  int64_t records = 0;
  int64_t ion_trap_records = 0;                  // Comment says Inst=it
  // Precursor warnings: [0] not an isotope offset, [n] n 13C spacings (n = 1..3).
  std::array<int64_t, 4> precursor_warnings{};
  int64_t filtered_records = 0;
  std::array<int64_t, kFilterCount> filtered_by{};  // a record failing two counts for both
};

void addRecordQuality(RunQuality& q, const WrittenRecord& record);

// The share of the b and y labels in the outer half of the window and their median error (the
// middle of its bin); both 0 without labels.
double outerHalfShare(const RunQuality& q);
double medianError(const RunQuality& q, double tolerance);
int64_t labelCount(const RunQuality& q);

// The hint lines, each "Hint: ..." with its line feed.
std::vector<std::string> runHints(const RunQuality& q, bool ppm, double tolerance);

// "Filtered: ..." with its line feed: how many records each active filter removed.
std::string filteredLine(const RunQuality& q, const RecordFilters& filters,
                         const std::string& filtered_path);

}  // namespace velmora
