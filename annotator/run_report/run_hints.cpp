#include "run_report/run_hints.h"

#include <cmath>
#include <cstdio>

#include "annotation/record_tally.h"

namespace velmora {

namespace {

std::string wholePercent(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f %%", 100.0 * share);
  return buf;
}

std::string number(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

void addRecordQuality(RunQuality& q, const WrittenRecord& w) {
  q.records += 1;
  for (size_t i = 0; i < w.error_bin_count; ++i) q.error_bins[w.error_bins[i]] += 1;
  if (w.quality.ion_trap) q.ion_trap_records += 1;
  if (w.quality.warnings & kWarnPrecursor)
    q.precursor_warnings[w.quality.isotope_offset > 0 ? static_cast<size_t>(w.quality.isotope_offset) : 0] += 1;
  if (w.filtered) {
    q.filtered_records += 1;
    for (int i = 0; i < kFilterCount; ++i)
      if (w.quality.failed & (1u << i)) q.filtered_by[static_cast<size_t>(i)] += 1;
  }
}

int64_t labelCount(const RunQuality& q) {
  int64_t n = 0;
  for (int64_t c : q.error_bins) n += c;
  return n;
}

double outerHalfShare(const RunQuality& q) {
  const int64_t n = labelCount(q);
  if (n == 0) return 0.0;
  int64_t outer = 0;
  // The bins lie symmetrically over the window, a quarter of them in each outer quarter.
  for (int i = 0; i < kLabelErrorBins; ++i)
    if (i < kLabelErrorBins / 4 || i >= kLabelErrorBins - kLabelErrorBins / 4) outer += q.error_bins[static_cast<size_t>(i)];
  return static_cast<double>(outer) / static_cast<double>(n);
}

double medianError(const RunQuality& q, double tolerance) {
  const int64_t n = labelCount(q);
  if (n == 0) return 0.0;
  int64_t seen = 0;
  for (int i = 0; i < kLabelErrorBins; ++i) {
    seen += q.error_bins[static_cast<size_t>(i)];
    if (2 * seen >= n) return -tolerance + (i + 0.5) * (2.0 * tolerance / kLabelErrorBins);
  }
  return 0.0;
}

std::vector<std::string> runHints(const RunQuality& q, bool ppm, double tolerance) {
  std::vector<std::string> hints;
  const int64_t labels = labelCount(q);
  const std::string unit = ppm ? " ppm" : " Da";
  if (ppm) {
    const double outer = outerHalfShare(q);
    const bool spread = labels >= kLowResolutionMinLabels && outer >= kLowResolutionOuterShare;
    const bool ion_trap = 2 * q.ion_trap_records > q.records;
    if (spread || ion_trap) {
      std::string why;
      if (spread)
        why = wholePercent(outer) + " of the " + std::to_string(labels) +
              " b and y label errors lie in the outer half of the window";
      if (ion_trap)
        why += (why.empty() ? "" : ", ") + std::to_string(q.ion_trap_records) + " of " +
               std::to_string(q.records) + " records say Inst=it";
      hints.push_back("Hint: the errors look like a low-resolution library; try -r 0.4Da (" + why +
                      ")\n");
    }
  }
  if (labels >= kLowResolutionMinLabels) {
    const double median = medianError(q, tolerance);
    if (std::fabs(median) > tolerance / 4)
      hints.push_back("Hint: the median error of the " + std::to_string(labels) +
                      " b and y labels is " + number(median, ppm ? 1 : 3) + unit +
                      "; the library may need recalibration\n");
  }
  int64_t warnings = 0;
  for (int64_t c : q.precursor_warnings) warnings += c;
  if (warnings > 0)
    hints.push_back("Hint: precursor warnings by cause: " + std::to_string(q.precursor_warnings[1]) +
                    " +1, " + std::to_string(q.precursor_warnings[2]) + " +2 and " +
                    std::to_string(q.precursor_warnings[3]) +
                    " +3 13C offsets (the precursor picked on an isotope peak), " +
                    std::to_string(q.precursor_warnings[0]) + " other\n");
  return hints;
}

std::string filteredLine(const RunQuality& q, const RecordFilters& filters,
                         const std::string& filtered_path) {
  std::string line = "Filtered: " + std::to_string(q.filtered_records) +
                     (q.filtered_records == 1 ? " record" : " records");
  line += q.filtered_records > 0 ? " written to " + filtered_path : std::string(" removed");
  std::string by;
  for (int i = 0; i < kFilterCount; ++i) {
    if (!(filters.active & (1u << i))) continue;
    by += by.empty() ? " (" : ", ";
    by += std::to_string(q.filtered_by[static_cast<size_t>(i)]) + " by --";
    by += i == 3 ? "require-glycan-evidence" : filterName(i);
  }
  return line + by + ")\n";
}

}  // namespace velmora
