/*
 * Turns each annotated record into figures appended to its piece, and into a drawing when the
 * record may be shown. gatherRecord first decides on the drawing: a candidate is viewed in full
 * and summed peak by peak, any other goes through the tally and its labels alone. Both ways end in
 * FigureSum::finish, which appends the record and the ends of its entries in the piece's shared
 * lists. gathered later cuts one record's entries out again by those ends.
 */
#include "report_figures/record_figures.h"

#include <algorithm>
#include <array>
#include <bit>

#include "annotation/record_tally.h"
#include "library/spectrum_record.h"
#include "report_figures/figure_sum.h"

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
  // Sorting indices leaves the view's peaks in place, and stability lets peaks of equal intensity
  // keep their order, so the cut below is repeatable.
  std::stable_sort(order_by_intensity.begin(), order_by_intensity.end(),
                   [&](size_t a, size_t b) { return v.peaks[a].intensity > v.peaks[b].intensity; });
  if (order_by_intensity.size() > kShownPeaks) order_by_intensity.resize(kShownPeaks);
  size_t named = 0;
  for (size_t i : order_by_intensity) {
    const PeakView& p = v.peaks[i];
    ShownPeak peak{p.mz, p.intensity, ReportFamily::kCount, {}};
    if (p.label_count > 0) {
      peak.family = v.labels[p.first_label].family;
      // Only labelled peaks use up the kWrittenLabels, so strong unassigned peaks take no name
      // away.
      if (named < kWrittenLabels && v.label_text) {
        peak.text = v.label_text(i);
        ++named;
      }
      // Every label of a kept peak gives a deviation, though the peak takes the family of its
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

// Whether the record may be among those drawn: among its thread's lowest or highest so far
// (which then keep it), or asked for by name.
bool mayBeDrawn(const FigureSettings& settings, ThreadFigures& thread, double assigned,
                std::string_view name) {
  // Asked before the share is put in: afterwards it could itself be the last one kept and fail the
  // test. A thread's first kShownPerEnd records pass both tests.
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
  sum.finish(v);
  if (drawn) {
    // finish has just appended the record, so back() is this one, and the size before the push is
    // its drawing's index.
    piece.records.back().shown = static_cast<int32_t>(piece.shown.size());
    piece.shown.push_back(shownRecord(v, piece.records.back().assigned));
  }
}

}  // namespace

FigureSettings makeFigureSettings(double tolerance, bool ppm, const std::vector<std::string>& names) {
  FigureSettings s;
  s.unit = ppm ? "ppm" : "";
  // The bins need a window wider than zero. A tolerance of 20 gives -20 to 20 in 800 bins of 0.05.
  const double window = tolerance > 0 ? tolerance : 1.0;
  s.error_shape = makeHistogram(-window, window, kErrorBins);
  s.names = names;
  return s;
}

// The lists are emptied together, because the ends kept in the records count into the others.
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
  // The same share that finish stores as assigned, so the choice and the figure agree.
  if (mayBeDrawn(settings, thread, 1.0 - r.unassigned_fraction, recordName(r))) {
    viewRecord(record, settings.unit, v);
    addView(v, settings, true, thread, piece);
    v.label_text = nullptr;  // it refers to the record, which goes now
    return;
  }
  // Most records: the counts from the tally, the labels a peak at a time, nothing kept.
  viewHeader(record, v);
  FigureSum sum(settings, piece, thread.oxonium);
  // The argument runs first and feeds the labels to sum; addPeaks then sets only totals that
  // addLabel and endPeak leave alone.
  sum.addPeaks(record.tally, sumLabelledPeaks(record, sum));
  sum.finish(v);
}

void gatherView(const RecordView& v, const FigureSettings& settings, ThreadFigures& thread,
                PieceFigures& piece) {
  addView(v, settings, mayBeDrawn(settings, thread, 1.0 - v.unassigned_fraction, v.name), thread, piece);
}

GatheredRecord gathered(const PieceFigures& piece, size_t index) {
  const RecordFigures& f = piece.records[index];
  // A record begins where the one before it ends: with errors_end of 3, 3 and 7, record 1 has no
  // errors and record 2 has entries 3 to 6.
  const uint32_t errors_begin = index > 0 ? piece.records[index - 1].errors_end : 0;
  const uint32_t shares_begin = index > 0 ? piece.records[index - 1].shares_end : 0;
  const uint32_t name_begin = index > 0 ? piece.records[index - 1].name_end : 0;
  return {f, std::string_view(piece.names).substr(name_begin, f.name_end - name_begin),
          std::span(piece.errors).subspan(errors_begin, f.errors_end - errors_begin),
          std::span(piece.shares).subspan(shares_begin, f.shares_end - shares_begin),
          f.shown >= 0 ? &piece.shown[static_cast<size_t>(f.shown)] : nullptr};
}

}  // namespace velmora
