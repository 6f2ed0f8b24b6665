#include "report_figures/record_figures.h"

#include <algorithm>
#include <array>
#include <bit>

#include "library/spectrum_record.h"
#include "annotation/record_tally.h"

namespace velmora {

namespace {


ShownRecord shownRecord(const RecordView& v, double assigned) {
  ShownRecord s;
  s.name.assign(v.name);
  s.peptide.assign(v.peptide);
  s.charge = v.charge;
  s.glycopeptide = v.glycopeptide;
  s.assigned = assigned;
  s.nterm = v.nterm;
  s.cterm = v.cterm;
  for (const ModView& m : v.mods) s.mods.push_back({m.position, std::string(m.name), m.glycan});
  std::vector<size_t> order_by_intensity(v.peaks.size());
  for (size_t i = 0; i < order_by_intensity.size(); ++i) order_by_intensity[i] = i;
  std::stable_sort(order_by_intensity.begin(), order_by_intensity.end(),
                   [&](size_t a, size_t b) { return v.peaks[a].intensity > v.peaks[b].intensity; });
  if (order_by_intensity.size() > kShownPeaks) order_by_intensity.resize(kShownPeaks);
  size_t named = 0;
  for (size_t i : order_by_intensity) {
    const PeakView& p = v.peaks[i];
    ShownPeak peak{p.mz, p.intensity, ReportFamily::kCount, {}};
    if (p.label_count > 0) {
      peak.family = v.labels[p.first_label].family;
      if (named < kWrittenLabels && v.label_text) {
        peak.text = v.label_text(i);
        ++named;
      }
      for (uint32_t k = 0; k < p.label_count; ++k) {
        const LabelView& l = v.labels[p.first_label + k];
        s.errors.push_back({p.mz, l.deviation, l.family});
      }
    }
    s.peaks.push_back(std::move(peak));
  }
  return s;
}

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
    uint32_t families = 0;
    size_t distinct = 0;
    for (const LabelView& l : labels) {
      ErrorBin e;
      e.family = l.family;
      e.bin = static_cast<uint16_t>(binOf(settings_.error_shape, l.deviation, e.outside));
      piece_.errors.push_back(e);
      const uint32_t bit = 1u << static_cast<unsigned>(l.family);
      distinct += (families & bit) == 0;
      families |= bit;
      if (l.family == ReportFamily::kOxonium) oxonium_.push_back(l.ion);
      if (l.ladder >= 0 && l.ladder < kLadderSteps) f_.ladder |= static_cast<uint16_t>(1u << l.ladder);
    }
    for (uint32_t rest = families; rest != 0; rest &= rest - 1)
      shared_[static_cast<size_t>(std::countr_zero(rest))][distinct] += intensity;
    families_ |= families;
  }

  void finish(const RecordView& v, bool drawn) {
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
    if (drawn) {
      f_.shown = static_cast<int32_t>(piece_.shown.size());
      piece_.shown.push_back(shownRecord(v, f_.assigned));
    }
    piece_.records.push_back(f_);
  }

 private:
  const FigureSettings& settings_;
  PieceFigures& piece_;
  std::vector<uint32_t>& oxonium_;
  RecordFigures f_;
  std::array<std::array<double, kMostSharers + 1>, kReportFamilies> shared_{};
  uint32_t families_ = 0;
};

// Whether the record may be among those drawn: among its thread's lowest or highest so far
// (which then keep it), or asked for by name.
bool mayBeDrawn(const FigureSettings& settings, ThreadFigures& thread, double assigned,
                std::string_view name) {
  const bool lowest = comesAmongFirst(thread.lowest, assigned, lowerShare);
  const bool highest = comesAmongFirst(thread.highest, assigned, higherShare);
  if (lowest) putAmongFirst(thread.lowest, assigned, lowerShare);
  if (highest) putAmongFirst(thread.highest, assigned, higherShare);
  return lowest || highest ||
         std::find(settings.names.begin(), settings.names.end(), name) != settings.names.end();
}

void addView(const RecordView& v, const FigureSettings& settings, bool drawn, ThreadFigures& thread,
             PieceFigures& piece) {
  FigureSum sum(settings, piece, thread.oxonium);
  for (const PeakView& p : v.peaks)
    sum.addPeak(p, std::span(v.labels).subspan(p.first_label, p.label_count));
  sum.finish(v, drawn);
}

}  // namespace

FigureSettings makeFigureSettings(double tolerance, bool ppm, const std::vector<std::string>& names) {
  FigureSettings s;
  s.unit = ppm ? "ppm" : "";
  const double window = tolerance > 0 ? tolerance : 1.0;
  s.error_shape = makeHistogram(-window, window, kErrorBins);
  s.names = names;
  return s;
}

void clearFigures(PieceFigures& piece) {
  piece.records.clear();
  piece.errors.clear();
  piece.shares.clear();
  piece.shown.clear();
  piece.names.clear();
}

void gatherRecord(const WrittenRecord& record, const FigureSettings& settings, ThreadFigures& thread,
                  PieceFigures& piece) {
  const SpectrumRecord& r = *record.record;
  RecordView& v = thread.view;
  if (mayBeDrawn(settings, thread, 1.0 - r.unassigned_fraction, recordName(r))) {
    viewRecord(record, settings.unit, v);
    addView(v, settings, true, thread, piece);
    v.label_text = nullptr;  // it refers to the record, which goes now
    return;
  }
  // Most records: the counts from the tally, the labels a peak at a time, nothing kept.
  viewHeader(record, v);
  FigureSum sum(settings, piece, thread.oxonium);
  sum.addPeaks(record.tally, viewLabelledPeaks(record, v));
  for (const PeakView& p : v.peaks)
    sum.addLabels(p.intensity, std::span(v.labels).subspan(p.first_label, p.label_count));
  sum.finish(v, false);
}

void gatherView(const RecordView& v, const FigureSettings& settings, ThreadFigures& thread,
                PieceFigures& piece) {
  addView(v, settings, mayBeDrawn(settings, thread, 1.0 - v.unassigned_fraction, v.name), thread, piece);
}

GatheredRecord gathered(const PieceFigures& piece, size_t index) {
  const RecordFigures& f = piece.records[index];
  const uint32_t errors_begin = index > 0 ? piece.records[index - 1].errors_end : 0;
  const uint32_t shares_begin = index > 0 ? piece.records[index - 1].shares_end : 0;
  const uint32_t name_begin = index > 0 ? piece.records[index - 1].name_end : 0;
  return {f, std::string_view(piece.names).substr(name_begin, f.name_end - name_begin),
          std::span(piece.errors).subspan(errors_begin, f.errors_end - errors_begin),
          std::span(piece.shares).subspan(shares_begin, f.shares_end - shares_begin),
          f.shown >= 0 ? &piece.shown[static_cast<size_t>(f.shown)] : nullptr};
}

}  // namespace velmora
