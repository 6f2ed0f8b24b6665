#pragma once
// A record's report figures summed up as its labels are read, peak by peak: inline, for the
// reader of the match records to call label by label.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "annotation/record_tally.h"
#include "report_figures/record_figures.h"
#include "report_figures/record_view.h"

namespace velmora {

// A record's figures, added peak by peak.
class FigureSum {
 public:
  FigureSum(const FigureSettings& settings, PieceFigures& piece, std::vector<uint32_t>& oxonium)
      : settings_(settings), piece_(piece), oxonium_(oxonium) {
    oxonium_.clear();
  }

  void addPeak(const PeakView& p, std::span<const LabelView> labels) {
    ++f_.peaks;
    f_.intensity += p.intensity;
    f_.counted_peaks += p.counted;
    if (labels.empty()) return;
    ++f_.assigned_peaks;
    f_.assigned_intensity += p.intensity;
    addLabels(p.intensity, labels);
  }

  // The counts of every peak at once, from the record's tally.
  void addPeaks(const RecordTally& t, int64_t counted_peaks) {
    f_.peaks = t.peaks;
    f_.assigned_peaks = t.assigned_peaks;
    f_.intensity = t.intensity;
    f_.assigned_intensity = t.assigned_intensity;
    f_.counted_peaks = counted_peaks;
  }

  // The labels' families and deviations; the peak's intensity shared among its families.
  void addLabels(double intensity, std::span<const LabelView> labels) {
    for (const LabelView& l : labels) addLabel(l);
    endPeak(intensity);
  }
  // The same a label at a time: the labels of one peak, then its intensity.
  void addLabel(const LabelView& l) {
    ErrorBin e;
    e.family = l.family;
    e.bin = static_cast<uint16_t>(binOf(settings_.error_shape, l.deviation, e.outside));
    piece_.errors.push_back(e);
    const uint32_t bit = 1u << static_cast<unsigned>(l.family);
    peak_distinct_ += (peak_families_ & bit) == 0;
    peak_families_ |= bit;
    if (l.family == ReportFamily::kOxonium) oxonium_.push_back(l.ion);
    if (l.ladder >= 0 && l.ladder < kLadderSteps) f_.ladder |= static_cast<uint16_t>(1u << l.ladder);
  }
  void endPeak(double intensity) {
    for (uint32_t rest = peak_families_; rest != 0; rest &= rest - 1)
      shared_[static_cast<size_t>(std::countr_zero(rest))][peak_distinct_] += intensity;
    families_ |= peak_families_;
    peak_families_ = 0;
    peak_distinct_ = 0;
  }

  // The record's figures into the piece; its drawing, when it may be drawn, is the caller's.
  void finish(const RecordView& v) {
    f_.assigned = 1.0 - v.unassigned_fraction;
    if (f_.counted_peaks > 0)
      f_.peak_share = static_cast<double>(f_.counted_peaks - v.unassigned_count) /
                      static_cast<double>(f_.counted_peaks);
    f_.top_unassigned = static_cast<uint8_t>(std::clamp(v.top_unassigned_count, 0, kTopUnassignedBins - 1));
    f_.families = static_cast<uint16_t>(families_);
    for (uint32_t rest = families_; rest != 0; rest &= rest - 1) {
      const auto family = static_cast<size_t>(std::countr_zero(rest));
      for (size_t n = 1; n <= kMostSharers; ++n)
        if (shared_[family][n] != 0.0)
          piece_.shares.push_back({static_cast<ReportFamily>(family), static_cast<uint8_t>(n), shared_[family][n]});
    }
    f_.glycopeptide = v.glycopeptide;
    if (v.glycopeptide) {
      // Two labels of one oxonium ion (an isotope peak, another charge) are one ion found.
      std::sort(oxonium_.begin(), oxonium_.end());
      const auto distinct = std::unique(oxonium_.begin(), oxonium_.end()) - oxonium_.begin();
      f_.oxonium = static_cast<uint8_t>(std::min<int64_t>(distinct, kOxoniumBins - 1));
    }
    piece_.names += v.name;
    f_.errors_end = static_cast<uint32_t>(piece_.errors.size());
    f_.shares_end = static_cast<uint32_t>(piece_.shares.size());
    f_.name_end = static_cast<uint32_t>(piece_.names.size());
    piece_.records.push_back(f_);
  }

 private:
  const FigureSettings& settings_;
  PieceFigures& piece_;
  std::vector<uint32_t>& oxonium_;
  RecordFigures f_;
  std::array<std::array<double, kMostSharers + 1>, kReportFamilies> shared_{};
  uint32_t families_ = 0;
  uint32_t peak_families_ = 0;
  size_t peak_distinct_ = 0;
};

}  // namespace velmora
