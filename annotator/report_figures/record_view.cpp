#include "report_figures/record_view.h"

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "annotation/record_tally.h"
#include "ions/modification_sites.h"
#include "library/spectrum_record.h"
#include "report_figures/figure_sum.h"

namespace velmora {

namespace {

ReportFamily reportFamily(IonFamily f);

ReportFamily plainFamily(const PeakLabel& l) {
  if (l.kind == LabelKind::kReporter) return ReportFamily::kReporter;
  if (l.kind == LabelKind::kPrecursorLessReporter) return ReportFamily::kPrecursor;
  return reportFamily(l.ion.family);
}

ReportFamily reportFamily(IonFamily f) {
  switch (f) {
    case IonFamily::kInternal: return ReportFamily::kInternal;
    case IonFamily::kPrecursor: return ReportFamily::kPrecursor;
    case IonFamily::kB: return ReportFamily::kB;
    case IonFamily::kA: return ReportFamily::kA;
    case IonFamily::kY: return ReportFamily::kY;
    case IonFamily::kBPrime: return ReportFamily::kBPrime;
    case IonFamily::kYPrime: return ReportFamily::kYPrime;
    case IonFamily::kYIon: return ReportFamily::kYIon;
    case IonFamily::kOxonium: return ReportFamily::kOxonium;
    case IonFamily::kImmonium: return ReportFamily::kImmonium;
    case IonFamily::kDiagnostic: return ReportFamily::kDiagnostic;
  }
  return ReportFamily::kDiagnostic;
}

// k of a core ladder name "Yk" (no part in braces, no loss); -1 for any other name.
int16_t ladderStep(const GlycoIons& ions, uint32_t name) {
  const GlycoName& n = ions.names[name];
  if (n.family != IonFamily::kYIon || n.loss != LossKind::kNone) return -1;
  const std::string_view t = ions.text(n.text_at, n.text_size);
  if (t.size() < 2 || t.size() > 4 || t[0] != 'Y') return -1;
  int k = 0;
  for (char c : t.substr(1)) {
    if (c < '0' || c > '9') return -1;
    k = k * 10 + (c - '0');
  }
  return static_cast<int16_t>(k);
}

LabelView plainView(const PeakLabel& l) {
  LabelView v;
  v.family = plainFamily(l);
  v.isotope = l.isotope;
  v.ion = l.ion.fragment;
  v.deviation = l.deviation;
  return v;
}

template <typename Visit>
void forEachGlycoLabel(const GlycoScratch& g, size_t peak, Visit&& visit) {
  const GlycoLabels& ls = g.labels;
  const GlycoIons& ions = g.ions;
  for (uint32_t at = ls.head[peak]; at != 0; at = ls.labels[at].next) {
    const GlycoLabel& l = ls.labels[at];
    LabelView v = plainView(l.plain);
    if (l.ion != GlycoLabel::kPlainLabel) {
      const uint32_t name = ions.ions[l.ion].name;
      v.family = reportFamily(ions.names[name].family);
      v.ladder = ladderStep(ions, name);
      v.ion = name;
    }
    visit(v);
  }
}

void addLabels(const WrittenRecord& w, size_t peak, std::vector<LabelView>& out) {
  if (w.plain) {
    const PeakLabels& ls = w.plain->labels;
    for (uint32_t at = ls.head[peak]; at != 0; at = ls.labels[at].next)
      out.push_back(plainView(ls.labels[at]));
  } else if (w.glyco) {
    forEachGlycoLabel(*w.glyco, peak, [&](const LabelView& l) { out.push_back(l); });
  }
}

void mark(std::vector<uint8_t>& seen, long long n) {
  if (n >= 1 && n <= static_cast<long long>(seen.size())) seen[static_cast<size_t>(n - 1)] = 1;
}

// The b and y fragment numbers found, read from the peaks' summaries as the Comment line's
// Nterm_annotated and Cterm_annotated are.
void markFragments(const std::vector<LabelSummary>& summaries, int length, RecordView& view) {
  view.nterm.assign(static_cast<size_t>(length > 0 ? length : 0), 0);
  view.cterm.assign(view.nterm.size(), 0);
  for (const LabelSummary& l : summaries) {
    if (l.b_prime >= 0) mark(view.nterm, l.b_prime);
    if (l.b > 0) mark(view.nterm, l.b);
    if (l.y_prime >= 0) mark(view.cterm, l.y_prime);
    if (l.y > 0) mark(view.cterm, l.y);
  }
}

}  // namespace

std::string_view recordName(const SpectrumRecord& r) {
  std::string_view name = r.header_lines.empty() ? std::string_view() : r.header_lines[0];
  if (name.substr(0, 6) == "Name: ") name.remove_prefix(6);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
  return name;
}

void viewHeader(const WrittenRecord& w, RecordView& view) {
  const SpectrumRecord& r = *w.record;
  view.name = recordName(r);
  view.peptide = r.sequence;
  view.charge = r.charge;
  view.glycopeptide = r.is_glycopeptide != 0;
  view.peaks.clear();
  view.labels.clear();
  view.unassigned_fraction = r.unassigned_fraction;
  view.unassigned_count = r.unassigned_count;
  view.top_unassigned_count = r.top_unassigned_count;
  view.top_peaks = r.top_count;
  view.nterm.clear();
  view.cterm.clear();
  view.mods.clear();
  view.label_text = nullptr;
}

int64_t sumLabelledPeaks(const WrittenRecord& w, FigureSum& sum) {
  const SpectrumRecord& r = *w.record;
  const std::vector<LabelSummary>* summaries =
      w.plain ? &w.plain->summaries : w.glyco ? &w.glyco->summaries : nullptr;
  int64_t counted = 0;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    counted += summaries && i < summaries->size() ? (*summaries)[i].counted : 1;
    // The stored intensity is the integer part plus one.
    const double intensity = static_cast<double>(r.peaks[i].peak_intensity - 1);
    if (w.plain) {
      const PeakLabels& ls = w.plain->labels;
      if (ls.empty(i)) continue;
      for (uint32_t at = ls.head[i]; at != 0; at = ls.labels[at].next) sum.addLabel(plainView(ls.labels[at]));
    } else if (w.glyco) {
      if (w.glyco->labels.empty(i)) continue;
      forEachGlycoLabel(*w.glyco, i, [&](const LabelView& l) { sum.addLabel(l); });
    } else {
      continue;
    }
    sum.endPeak(intensity);
  }
  return counted;
}

PeakView viewPeak(const WrittenRecord& w, size_t peak, std::vector<LabelView>& labels) {
  const SpectrumRecord& r = *w.record;
  PeakView p;
  p.mz = r.peaks[peak].peak_mz;
  p.intensity = static_cast<double>(r.peaks[peak].peak_intensity - 1);
  p.first_label = static_cast<uint32_t>(labels.size());
  addLabels(w, peak, labels);
  p.label_count = static_cast<uint32_t>(labels.size()) - p.first_label;
  const std::vector<LabelSummary>* summaries =
      w.plain ? &w.plain->summaries : w.glyco ? &w.glyco->summaries : nullptr;
  if (summaries && peak < summaries->size()) p.counted = (*summaries)[peak].counted;
  return p;
}

void viewRecord(const WrittenRecord& w, std::string_view unit, RecordView& view) {
  viewHeader(w, view);
  const SpectrumRecord& r = *w.record;
  for (size_t i = 0; i < r.peaks.size(); ++i) view.peaks.push_back(viewPeak(w, i, view.labels));
  static const std::vector<LabelSummary> kNone;
  const std::vector<LabelSummary>* summaries =
      w.plain ? &w.plain->summaries : w.glyco ? &w.glyco->summaries : nullptr;
  markFragments(summaries ? *summaries : kNone, r.length, view);
  const ModificationSites* sites = w.plain ? &w.plain->ions.mods : w.glyco ? &w.glyco->ions.mods : nullptr;
  if (sites)
    for (const ModificationItem& item : sites->items)
      view.mods.push_back({item.position, item.name, isGlycanName(item.name)});
  view.label_text = [&w, unit](size_t peak) {
    std::string text;
    if (w.plain) appendPeakLabels(text, *w.plain, peak, unit);
    else if (w.glyco) appendGlycoPeakLabels(text, *w.glyco, peak, unit);
    return text;
  };
}

}  // namespace velmora
