/*
 * Folds records one at a time into running totals, histograms and short lists of records to draw.
 * makeQualityData sets up the histograms and must come before the first addRecord, which updates
 * the totals, passes the view to the family and glycopeptide tallies, and then offers it to the
 * worst, best and named lists. A record is copied out of its view only when one of these lists
 * takes it.
 */
#include "report/quality_data.h"

#include <algorithm>

#include "report/record_view.h"

namespace velmora {

namespace {

constexpr size_t kShareBins = 10000;
constexpr size_t kErrorBins = 800;

ShownRecord shownRecord(const RecordView& v, int64_t order, double assigned) {
  ShownRecord s;
  s.order = order;
  s.name.assign(v.name);
  s.peptide.assign(v.peptide);
  s.charge = v.charge;
  s.glycopeptide = v.glycopeptide;
  s.assigned = assigned;
  s.nterm = v.nterm;
  s.cterm = v.cterm;
  std::vector<size_t> order_by_intensity(v.peaks.size());
  for (size_t i = 0; i < order_by_intensity.size(); ++i) order_by_intensity[i] = i;
  // Sorts indices rather than peaks, because label_text is asked by the peak's index in the view.
  // The stable sort keeps peaks of equal intensity in record order, so the cut below is
  // deterministic.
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
      // Every label of a kept peak gives an error point, though the peak itself is coloured by its
      // first label only.
      for (uint32_t k = 0; k < p.label_count; ++k) {
        const LabelView& l = v.labels[p.first_label + k];
        s.errors.push_back({p.mz, l.deviation, l.family});
      }
    }
    s.peaks.push_back(std::move(peak));
  }
  return s;
}

// Keeps the kShownPerEnd records that come first by `before` (earlier records win ties).
template <typename Before>
void select(std::vector<ShownRecord>& kept, const RecordView& v, int64_t order, double assigned,
            Before before) {
  // Tested before the copy is built, so a record that cannot enter a full list costs no sorting or
  // label text. An equal share does not get in.
  if (kept.size() >= kShownPerEnd && !before(assigned, kept.back().assigned)) return;
  ShownRecord s = shownRecord(v, order, assigned);
  // upper_bound places the record after those of equal share, which leaves the earlier ones ahead
  // when the last is dropped.
  auto at = std::upper_bound(kept.begin(), kept.end(), s, [&](const ShownRecord& a, const ShownRecord& b) {
    return before(a.assigned, b.assigned);
  });
  kept.insert(at, std::move(s));
  if (kept.size() > kShownPerEnd) kept.pop_back();
}

void addFamilies(QualityData& d, const RecordView& v) {
  std::array<bool, kReportFamilies> in_record{};
  for (const PeakView& p : v.peaks) {
    std::array<bool, kReportFamilies> on_peak{};
    int distinct = 0;
    for (uint32_t k = 0; k < p.label_count; ++k) {
      const LabelView& l = v.labels[p.first_label + k];
      const auto f = static_cast<size_t>(l.family);
      FamilyTally& t = d.families[f];
      ++t.labels;
      addValue(t.errors, l.deviation);
      if (!on_peak[f]) ++distinct;
      on_peak[f] = true;
    }
    for (size_t f = 0; f < kReportFamilies; ++f) {
      if (!on_peak[f]) continue;
      // A peak of intensity 90 labelled b, b and y has two distinct families, so b and y get 45
      // each, while b still counts two labels.
      d.families[f].intensity += p.intensity / distinct;
      in_record[f] = true;
    }
  }
  for (size_t f = 0; f < kReportFamilies; ++f) d.families[f].records += in_record[f];
}

void addGlycopeptide(QualityData& d, const RecordView& v) {
  ++d.glyco_records;
  std::vector<uint32_t> oxonium;
  std::array<bool, kLadderSteps> step{};
  for (const LabelView& l : v.labels) {
    if (l.family == ReportFamily::kOxonium) oxonium.push_back(l.ion);
    if (l.ladder >= 0 && l.ladder < kLadderSteps) step[static_cast<size_t>(l.ladder)] = true;
  }
  // unique drops only neighbouring repeats, so the ions are sorted first; an ion labelled on
  // several peaks then counts once.
  std::sort(oxonium.begin(), oxonium.end());
  const auto distinct = std::unique(oxonium.begin(), oxonium.end()) - oxonium.begin();
  ++d.oxonium_per_record[static_cast<size_t>(std::min<int64_t>(distinct, kOxoniumBins - 1))];
  size_t found = 0;
  for (size_t k = 0; k < step.size(); ++k) {
    d.ladder_records[k] += step[k];
    found += step[k];
  }
  // found runs from 0 to kLadderSteps inclusive, hence the one extra bin in this array.
  ++d.ladder_per_record[found];
}

}  // namespace

QualityData makeQualityData(double tolerance, bool ppm, const std::vector<std::string>& names) {
  QualityData d;
  d.tolerance = tolerance;
  d.ppm = ppm;
  d.intensity_share = makeHistogram(0.0, 1.0, kShareBins);
  d.peak_share = makeHistogram(0.0, 1.0, kShareBins);
  const double window = tolerance > 0 ? tolerance : 1.0;
  // A tolerance of 20 gives 800 bins of width 0.05 over -20 to 20; zero or less falls back to a
  // window of 1.
  for (FamilyTally& t : d.families) t.errors = makeHistogram(-window, window, kErrorBins);
  d.wanted = names;
  return d;
}

void addRecord(QualityData& d, const RecordView& v) {
  const int64_t order = d.records++;
  int64_t counted = 0;
  for (const PeakView& p : v.peaks) {
    ++d.peaks;
    d.intensity += p.intensity;
    counted += p.counted;
    if (p.label_count > 0) {
      ++d.assigned_peaks;
      d.assigned_intensity += p.intensity;
    }
  }
  const double assigned = 1.0 - v.unassigned_fraction;
  addValue(d.intensity_share, assigned);
  // Records without counted peaks are left out, which also avoids dividing by zero. With 8 counted
  // and 2 unassigned the share is 0.75.
  if (counted > 0)
    addValue(d.peak_share, static_cast<double>(counted - v.unassigned_count) / static_cast<double>(counted));
  ++d.top_unassigned[static_cast<size_t>(std::clamp(v.top_unassigned_count, 0, kTopUnassignedBins - 1))];
  addFamilies(d, v);
  if (v.glycopeptide) addGlycopeptide(d, v);
  select(d.worst, v, order, assigned, [](double a, double b) { return a < b; });
  select(d.best, v, order, assigned, [](double a, double b) { return a > b; });
  const auto wanted = std::find(d.wanted.begin(), d.wanted.end(), v.name);
  if (wanted != d.wanted.end()) {
    d.named.push_back(shownRecord(v, order, assigned));
    // Each wanted entry is used up by the first record of that name, so a later duplicate is not
    // drawn unless the name was listed twice.
    d.wanted.erase(wanted);
  }
}

}  // namespace velmora
