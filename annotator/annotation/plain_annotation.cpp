#include "annotation/plain_annotation.h"

#include <cmath>
#include <string>

#include "annotation/internal_labels.h"
#include "annotation/isotope_prefilter.h"
#include "annotation/record_budget.h"
#include "annotation/isotope_window.h"
#include "annotation/peak_match.h"
#include "annotation/reporter_labels.h"
#include "ions/walk_order.h"
#include "chemistry/annotator_context.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {


// The positions of the peaks that have a label now, in order: every position written, the next
// one kept only after a labelled peak (whether a peak has a label follows no pattern a branch
// could learn).
void labelledPeaks(const PeakLabels& labels, std::vector<int>& positions) {
  positions.resize(labels.head.size());
  size_t n = 0;
  for (size_t pos = 0; pos < labels.head.size(); ++pos) {
    positions[n] = static_cast<int>(pos);
    n += labels.empty(pos) ? 0 : 1;
  }
  positions.resize(n);
}

struct PlainMatcher {
  SpectrumRecord& r;
  const AnnotatorContext& ctx;
  PlainScratch& s;
  const MzOrder& by_mz;

  const Fragment& fragment(const IonKind& k) const { return s.ions.fragments[k.fragment]; }

  void label(size_t pos, const TheoreticalIon& ion, double d, bool precursor_rule) {
    PeakLabel l;
    l.ion = ion.kind;
    l.deviation = d;
    const int z = ion.kind.charge;
    // Precursor ions carry the charge part only when it differs from the record's (first
    // phase); every other ion only when its charge is neither 1 nor -1.
    l.charge_shown = precursor_rule && ion.kind.family == IonFamily::kPrecursor ? z != r.charge
                                                                                 : z != 1 && z != -1;
    s.labels.add(pos, l);
  }

  template <class Accept, class After>
  void matchCode(PlainCode code, bool precursor_rule, Accept&& accept, After&& after) {
    const std::vector<TheoreticalIon>& ions = s.ions.code(code);
    s.matches.clear();
    forEachIonMatch(
        by_mz, ctx, static_cast<uint32_t>(ions.size()), [&](uint32_t i) { return ions[i].mz; },
        s.found_ions, [&](uint32_t i, int pos, double d) {
          checkBudget(s.matches.size(), kMaxMatchesPerRecord, "matches");
          s.matches.push_back({i, pos, d});
        });
    orderMatches(s.matches, ions, [&](const TheoreticalIon& a, const TheoreticalIon& b) {
      return compareNames(s.ions, a.kind, b.kind);
    }, s.ions.match_runs);
    uint32_t decided = UINT32_MAX;
    bool accepted = false;
    for (const IonMatch& m : s.matches) {
      const TheoreticalIon& ion = ions[m.ion];
      if (m.ion != decided) {
        accepted = accept(ion);
        decided = m.ion;
      }
      if (!accepted) continue;
      label(static_cast<size_t>(m.pos), ion, m.d, precursor_rule);
      after(ion, static_cast<size_t>(m.pos));
    }
  }

  void matchIons() {
    auto all = [](const TheoreticalIon&) { return true; };
    auto nothing = [](const TheoreticalIon&, size_t) {};
    // Phase 1: precursor, y, b, immonium and single-loss ions.
    for (PlainCode code : {PlainCode::kPrecursor, PlainCode::kY, PlainCode::kB, PlainCode::kImmonium,
                           PlainCode::kSingleLoss})
      matchCode(code, true, all, [&](const TheoreticalIon& ion, size_t pos) {
        recordPlainIon(s.seen, s.ions, ion, code, r.peaks[pos].peak_intensity);
      });
    // Phase 2: an a ion needs its b ion, or a water or ammonia loss of it, at the same charge.
    auto b_seen = [&](const TheoreticalIon& ion) {
      const int k = fragment(ion.kind).number;
      const int z = ion.kind.charge;
      auto& f = s.seen.flags;
      return f.get(Series::kB, z, k) || f.get(Series::kBH2O, z, k) || f.get(Series::kBNH3, z, k);
    };
    matchCode(PlainCode::kA, false, b_seen, nothing);
    // Phase 3: double losses, each under the rule of its loss.
    matchCode(PlainCode::kDoubleLoss, false,
              [&](const TheoreticalIon& ion) { return acceptPlainDoubleLoss(s.seen, r, s.ions, ion); }, nothing);
  }

  void labelReporters() {
    const double* singly = nullptr;
    for (const TheoreticalIon& ion : s.ions.code(PlainCode::kPrecursor))
      if (ion.kind.charge == 1) singly = &ion.mz;
    velmora::labelReporters(r, ctx, by_mz, singly,
                            [&](size_t pos, const PeakLabel& l) { s.labels.add(pos, l); });
  }

  // Internal pieces label the peaks that have no label yet (the only labels written in this
  // pass are internal ones, so that set does not change while it runs).
  void labelInternalFragments() {
    std::vector<int>& open_peaks = s.open_peaks;
    // Every position written, the next one kept only after an open peak: whether a peak has a
    // label follows no pattern a branch could learn.
    open_peaks.resize(r.peaks.size());
    size_t open = 0;
    for (size_t pos = 0; pos < r.peaks.size(); ++pos) {
      open_peaks[open] = static_cast<int>(pos);
      open += s.labels.empty(pos) ? 1 : 0;
    }
    open_peaks.resize(open);
    matchInternalPieces(r, ctx, s.seen, open_peaks, s.ions, s.matches);
    const std::vector<TheoreticalIon>& pieces = s.ions.code(PlainCode::kInternal);
    for (const IonMatch& m : s.matches) label(static_cast<size_t>(m.pos), pieces[m.ion], m.d, false);
  }

  // The isotope peaks of every labelled ion: searched upwards from its peak, one isotope after
  // the other, each needing an intensity that agrees with the envelope.
  void labelIsotopePeaks() {
    IsotopeEnvelope& envelope = s.envelope;
    // The peaks labelled now: the labels this pass adds are isotope labels, which it passes over.
    labelledPeaks(s.labels, s.labelled_peaks);
    for (const int labelled_position : s.labelled_peaks) {
      const auto position = static_cast<size_t>(labelled_position);
      // Labels go only to later peaks, so this peak's list stays as it is while it is read.
      for (uint32_t at = s.labels.head[position]; at != 0; at = s.labels.labels[at].next) {
        const PeakLabel base = s.labels.labels[at];
        if (base.kind != LabelKind::kIon || base.isotope != 0) continue;
        // The charge the label tells: its charge part, or the record's for an unmarked
        // precursor ion, or 1.
        const int z = base.charge_shown ? base.ion.charge
                      : base.ion.family == IonFamily::kPrecursor ? r.abs_charge
                                                                 : 1;
        if (z == 0) continue;
        IonKind kind = base.ion;
        kind.charge = static_cast<int16_t>(z);
        const Composition formula = s.ions.formula(kind, z);
        if (formula.hasNegative()) continue;  // no such ion at that charge
        if (s.prefilters &&
            !mayFindIsotopePeak(s.by_mz, ctx, r.electron_mass_signed, formula, z, r.peaks[position].peak_mz,
                                s.by_mz.rank[position]))
          continue;
        SearchEnvelope search(ctx.tables().isotope_calculator, formula, z, r.electron_mass_signed, envelope);
        if (search.empty()) continue;
        const Peak& labelled = r.peaks[position];
        const int reference = referenceIsotope(ctx, envelope, labelled.peak_mz);
        walkIsotopePeaks(r.peaks, ctx, search, reference + 1, position + 1,
                         [](size_t from, double) { return from; },
                         [&](int i, size_t k, double d) {
                           // The intensities must agree with the envelope's.
                           if (!plausibleRatio(ctx, labelled.peak_intensity, r.peaks[k].peak_intensity,
                                               envelope.isotope_abundance[reference],
                                               envelope.isotope_abundance[i]))
                             return;
                           PeakLabel l = base;
                           l.isotope = static_cast<uint8_t>(i);
                           l.deviation = d;
                           s.labels.add(k, l);
                         });
      }
    }
  }

  void summarise() {
    s.summaries.assign(r.peaks.size(), LabelSummary{});
    std::string text;
    labelledPeaks(s.labels, s.labelled_peaks);
    for (const int labelled_position : s.labelled_peaks) {
      const auto pos = static_cast<size_t>(labelled_position);
      LabelSummary& sum = s.summaries[pos];
      sum.assigned = true;
      for (uint32_t at = s.labels.head[pos]; at != 0; at = s.labels.labels[at].next) {
        const PeakLabel& l = s.labels.labels[at];
        switch (l.kind) {
          case LabelKind::kIon:
            if (l.ion.family == IonFamily::kPrecursor) sum.counted = false;
            if (l.ion.family == IonFamily::kB && sum.b < 0) sum.b = fragment(l.ion).number;
            if (l.ion.family == IonFamily::kY && sum.y < 0) sum.y = fragment(l.ion).number;
            break;
          case LabelKind::kReporter:
            text.assign(l.text);
            text += l.key;
            noteLabel(sum, text);
            break;
          case LabelKind::kPrecursorLessReporter:
            sum.counted = false;
            break;
        }
      }
    }
  }
};

}  // namespace

int annotatePlainRecord(SpectrumRecord& r, const AnnotatorContext& ctx, PlainScratch& s) {
  s.labels.reset(r.peaks.size());
  fillPeakMzOrder(r, s.by_mz);
  PlainMatcher m{r, ctx, s, s.by_mz};
  m.matchIons();
  m.labelReporters();
  m.labelInternalFragments();
  m.labelIsotopePeaks();
  m.summarise();
  return appendStatistics(r, ctx, s.summaries);
}

void appendPeakLabels(std::string& out, const PlainScratch& s, size_t peak, std::string_view unit) {
  s.labels.appendText(out, peak, [&](const PeakLabel& l) { appendLabelText(out, s.ions, l, unit); });
}

}  // namespace velmora
