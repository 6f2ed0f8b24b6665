#include "annotation/glyco_annotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "annotation/internal_labels.h"
#include "annotation/isotope_prefilter.h"
#include "annotation/record_budget.h"
#include "annotation/isotope_window.h"
#include "annotation/reporter_labels.h"
#include "chemistry/annotator_context.h"
#include "chemistry/chemistry.h"
#include "core/numbers.h"
#include "ions/observed_register.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

using glyco_code::codeOfSlot;


}  // namespace

namespace {

// The printed error of a label, as "/%.1f" writes it and a reader takes it back.
double printedError(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 1);
  if (ec != std::errc()) return std::fabs(d);
  return std::fabs(leadingDouble(std::string_view(buf, static_cast<size_t>(end - buf))));
}

struct GlycoMatcher {
  SpectrumRecord& r;
  const AnnotatorContext& ctx;
  GlycoScratch& s;
  const GlycoIons& g;
  bool ascending = true;  // peaks in non-decreasing m/z, none NaN

  // The ion in hand.
  bool mono = false;
  int count = 0;
  bool observed = false;
  int64_t observed_intensity = 0;
  Composition formula;

  const GlycoName& nameOf(const GlycoIon& ion) const { return g.names[ion.name]; }

  void peakOrder() {
    fillPeakMzOrder(r, s.by_mz);
    markOccupiedSlices(s.by_mz);
    ascending = true;
    for (size_t i = 0; i < r.peaks.size() && ascending; ++i) {
      const double mz = r.peaks[i].peak_mz;
      ascending = !std::isnan(mz) && (i == 0 || mz >= r.peaks[i - 1].peak_mz);
    }
  }

  // Whether a peak may lie within tolerance of the ion's m/z (the search window; the matcher's
  // test decides), or of where its first isotope can be, over the elements the ion holds at any
  // charge. Only such ions can label a peak or change what is registered; the others are left
  // out of the walk.
  // The first-isotope shifts over every element divided by charges 1 to 16, as
  // mayFindFirstIsotope divides them, made once for the walk.
  static constexpr int kShiftCharges = 16;
  struct ChargeShifts {
    double low[kShiftCharges + 1], high[kShiftCharges + 1];
    double wide = 0.0, flat = 0.0;  // the tolerance widened: per unit of m/z, and in Da
  };

  bool mayLabel(const GlycoIon& ion, const ChargeShifts& shifts) const {
    const std::vector<double>& mz = s.by_mz.mz;
    const double tolerance = std::fabs(ctx.tolerance.value);
    if (!(tolerance < 1e300) || std::isnan(ion.mz)) return !mz.empty();
    // The ion's m/z and its formula's are made of the same masses in another order: they
    // agree to far better than 1e-6 relative.
    const double near = 1e-6 * std::fabs(ion.mz) + 1e-9;
    // Most ions have no peak from their window up to where their first isotope can be: one look
    // at the occupied slices over a window that holds both tells, before either is searched.
    // It is taken where mayFindFirstIsotope below forms its window: its entry-1 bounds are the
    // same, widened by the tolerance and then some (a millionth of the tolerance and 1e-8 plus
    // a millionth of a millionth of the m/z, far beyond the roundings).
    const FirstIsotopeShifts& first = ctx.tables().first_isotope;
    const uint64_t mask = g.names[ion.name].mask;
    const int z = ion.charge;
    // The ion's own window is widened the same way, so that the look needs no division.
    if (z > 0 && z <= kShiftCharges && shifts.wide >= 0.0 && shifts.flat >= 0.0 &&
        ctx.tolerance.value >= 0.0 && ion.mz > 0.0 &&
        (mask & first.unbounded_mask) == 0 && (mask & first.plus_one_mask) != 0) {
      const double low = ion.mz - near + shifts.low[z] - 1e-6;
      const double high = ion.mz + near + shifts.high[z] + 1e-6;
      if (low > 0.0 && high >= low) {
        const double lo = low - low * shifts.wide - shifts.flat - 1e-8 - low * 1e-12;
        const double hi = high + high * shifts.wide + shifts.flat + 1e-8 + high * 1e-12;
        const double ion_lo = ion.mz - ion.mz * shifts.wide - shifts.flat - 1e-8 - ion.mz * 1e-12;
        const double ion_hi = ion.mz + ion.mz * shifts.wide + shifts.flat + 1e-8 + ion.mz * 1e-12;
        if (!s.by_mz.mayHold(std::min(ion_lo, lo), std::max(ion_hi, hi))) return false;
      }
    }
    const Tolerance::Window window = ctx.tolerance.window(ion.mz);
    if (s.by_mz.holds(window.lo, window.hi)) return true;
    if (r.peaks.empty()) return false;
    return mayFindFirstIsotope(s.by_mz, ctx.tolerance, ctx.tables().first_isotope.ofSymbols(g.names[ion.name].mask),
                               ion.mz, near, ion.charge);
  }

  void walkOrder() {
    s.keep.assign(g.ions.size(), 0);
    ChargeShifts shifts;
    const FirstIsotopeShifts& first = ctx.tables().first_isotope;
    for (int z = 1; z <= kShiftCharges; ++z) {
      shifts.low[z] = first.low / z;
      shifts.high[z] = first.high / z;
    }
    const Tolerance& tolerance = ctx.tolerance;
    shifts.wide = (tolerance.ppm ? tolerance.value / tolerance.ppm_scale : 0.0) * 1.000002;
    shifts.flat = (tolerance.ppm ? 0.0 : tolerance.value) * 1.000002;
    for (const GlycoIon& ion : g.ions) s.keep[ion.entry] = !s.prefilters || mayLabel(ion, shifts);
    orderWalk(s.ions, &s.keep);
  }

  // First position from `scan` on that a walk up to isotope m/z q would not pass over.
  size_t windowStart(size_t scan, double q) const {
    if (!ascending || !(q > 0.0) || !(std::fabs(ctx.tolerance.value) < 1e300)) return scan;
    const double lo = ctx.tolerance.window(q).lo;
    auto first = std::lower_bound(r.peaks.begin() + static_cast<std::ptrdiff_t>(std::min(scan, r.peaks.size())),
                                  r.peaks.end(), lo,
                                  [](const Peak& p, double value) { return p.peak_mz < value; });
    return static_cast<size_t>(first - r.peaks.begin());
  }

  // ---- candidates ----

  void addLabel(size_t pos, uint32_t ion, int isotope, double d) {
    GlycoLabel l;
    l.ion = ion;
    l.plain.isotope = static_cast<uint8_t>(isotope);
    l.plain.charge_shown = g.ions[ion].charge != 1 && g.ions[ion].charge != -1;
    l.plain.deviation = d;
    s.labels.add(pos, l);
  }

  void noteObserved(int pos) {
    const int64_t intensity = r.peaks[static_cast<size_t>(pos)].peak_intensity;
    if (intensity > r.intensity_floor) {
      observed = true;
      observed_intensity = intensity;
    }
  }

  // The isotope peaks of the ion from the peak at `start` (or from the first peak when no
  // monoisotopic peak was found), filed under that peak as their group.
  int isotopeSearch(const GlycoIon& ion, int start, double reference_mz) {
    IsotopeEnvelope& envelope = s.envelope;
    const int z = ion.charge;
    SearchEnvelope search(ctx.tables().isotope_calculator, formula, z, r.electron_mass_signed, envelope);
    if (search.empty()) return 0;
    const int reference = referenceIsotope(ctx, envelope, reference_mz);
    size_t scan = static_cast<size_t>(start);
    if (mono) ++scan;
    s.proposed_now.clear();
    const int found = walkIsotopePeaks(
        r.peaks, ctx, search, reference + 1, scan, [&](size_t from, double q) { return windowStart(from, q); },
        [&](int i, size_t k, double d) {
          const Candidate c{start, i, static_cast<int>(k), d};
          checkBudget(s.groups.size(), kMaxMatchesPerRecord, "matches");
          s.proposed_now.push_back(c);
          s.groups.push_back(c);
        });
    // Isotope labels proposed for the commit: always beside a monoisotopic match; without one,
    // a multiply charged ion needs two isotope peaks to be believed.
    if ((mono || z == 1 || found >= 2) && !s.proposed_now.empty()) {
      std::stable_sort(s.proposed_now.begin(), s.proposed_now.end(),
                       [](const Candidate& a, const Candidate& b) { return a.pos < b.pos; });
      s.labels_proposed.insert(s.labels_proposed.end(), s.proposed_now.begin(), s.proposed_now.end());
      s.isotope_labelled[ion.entry] = 1;
    }
    return found > 0 ? 1 : 0;
  }

  // ppm: candidates sharing a label (their first one: ion, charge and isotope part) compete;
  // the smallest error as printed wins, the lowest peak at equal error. A peak proposed twice
  // keeps only its first label.
  void commitPpm(const GlycoIon& ion) {
    std::vector<Candidate>& c = s.labels_proposed;
    std::stable_sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) { return a.pos < b.pos; });
    size_t kept = 0;
    for (size_t k = 0; k < c.size(); ++k)
      if (k == 0 || c[k].pos != c[k - 1].pos) c[kept++] = c[k];
    c.resize(kept);
    for (size_t k = 0; k < c.size(); ++k) {
      if (c[k].group < 0) continue;  // decided with an earlier isotope
      const int isotope = c[k].isotope;
      int members = 0;
      for (size_t m = k; m < c.size(); ++m) members += c[m].isotope == isotope && c[m].group >= 0;
      if (members < 2) continue;
      int winner = -1;
      double best = 1000.0;
      for (size_t m = k; m < c.size(); ++m) {
        if (c[m].isotope != isotope || c[m].group < 0) continue;
        const double e = printedError(c[m].deviation);
        if (e < best) {
          best = e;
          winner = c[m].pos;
        }
      }
      for (size_t m = k; m < c.size(); ++m)
        if (c[m].isotope == isotope && c[m].group >= 0) c[m].group = c[m].pos == winner ? -2 : -1;
    }
    for (const Candidate& x : c) {
      if (x.group == -1) continue;
      addLabel(static_cast<size_t>(x.pos), ion.entry, x.isotope, x.deviation);
      noteObserved(x.pos);
    }
  }

  double mzAt(int pos) const { return r.peaks[static_cast<size_t>(pos)].peak_mz; }

  // Da: the isotope group whose peaks lie closest to the spacing 1/z, and in it one peak per
  // isotope number.
  void commitDa(const GlycoIon& ion) {
    std::vector<Candidate>& e = s.groups;
    if (e.empty()) return;
    std::stable_sort(e.begin(), e.end(), [](const Candidate& a, const Candidate& b) {
      if (a.group != b.group) return a.group < b.group;
      if (a.isotope != b.isotope) return a.isotope < b.isotope;
      return a.pos < b.pos;
    });
    const double spacing = 1.0 / ion.charge;
    // Without a monoisotopic match the first isotope peak found is the reference.
    const int reference_peak = e.front().pos;
    int chosen = -1;
    double best = 200.0;
    for (size_t k = 0; k < e.size();) {
      const int group = e[k].group;
      const double reference = mono ? mzAt(group) : mzAt(reference_peak);
      double sum = 0.0;
      int contributions = 0;
      size_t end = k;
      for (; end < e.size() && e[end].group == group; ++end) {
        const Candidate& c = e[end];
        if (mono ? (c.isotope == 0 && c.pos == group) : c.pos == reference_peak) continue;
        sum += std::fabs(std::fabs(mzAt(c.pos) - reference) - c.isotope * spacing);
        ++contributions;
      }
      k = end;
      if (contributions == 0) continue;
      const double score = sum / contributions;
      if (score < best) {
        best = score;
        chosen = group;
      }
    }
    if (chosen < 0) chosen = mono ? e.back().group : reference_peak;
    size_t first = 0;
    while (first < e.size() && e[first].group != chosen) ++first;
    if (first == e.size()) return;  // nothing to commit
    size_t end = first;
    while (end < e.size() && e[end].group == chosen) ++end;
    const double reference = mono ? mzAt(chosen) : 0.0;
    // One peak per isotope number: the one whose distance from the reference is closest to
    // that isotope's spacing.
    s.proposed_now.clear();
    for (size_t k = first; k < end;) {
      const int isotope = e[k].isotope;
      int keep = -1;
      double closest = 100.0;
      size_t stop = k;
      for (; stop < end && e[stop].isotope == isotope; ++stop) {
        const double distance = mono && isotope >= 1 ? mzAt(e[stop].pos) - reference : 0.0;
        const double off = std::fabs(distance - isotope * spacing);
        if (off < closest) {
          closest = off;
          keep = static_cast<int>(stop);
        }
      }
      if (keep >= 0) s.proposed_now.push_back(e[static_cast<size_t>(keep)]);
      k = stop;
    }
    std::stable_sort(s.proposed_now.begin(), s.proposed_now.end(),
                     [](const Candidate& a, const Candidate& b) { return a.pos < b.pos; });
    for (const Candidate& c : s.proposed_now) {
      addLabel(static_cast<size_t>(c.pos), ion.entry, c.isotope, c.deviation);
      noteObserved(c.pos);
    }
  }

  void commitAndRecord(const GlycoIon& ion, int code) {
    if (ctx.tolerance.ppm)
      commitPpm(ion);
    else
      commitDa(ion);
    if (observed) recordGlycoIon(s.seen, s.ions, ion, code, observed_intensity);
  }

  void startIon() {
    s.labels_proposed.clear();
    s.groups.clear();
    mono = false;
    count = 0;
    observed = false;
    observed_intensity = 0;
  }

  void matchSlot(int slot) {
    const int code = codeOfSlot(slot);
    const bool da = !ctx.tolerance.ppm;
    for (const GlycoIon* it = g.slotBegin(slot); it != g.slotEnd(slot); ++it) {
      const GlycoIon& ion = *it;
      if (!acceptGlycoIon(s.seen, r, g, ion)) continue;
      startIon();
      const GlycoName& n = nameOf(ion);
      const int z = ion.charge;
      // In Da mode the window is too wide to tell a multiply charged fragment by its isotopes;
      // only the precursor and Y ions, which are large, are matched at higher charges.
      const bool precursor_like = n.family == IonFamily::kPrecursor || n.family == IonFamily::kYIon;
      const bool matchable = !(da && z != 1 && !precursor_like);
      s.matches.clear();
      forEachMatchingPeak(s.by_mz, ctx, ion.mz, [&](int pos, double d) { s.matches.emplace_back(d, pos); });
      bool have_formula = false;
      if (matchable && !s.matches.empty()) {
        formula = g.formula(ion.name, z);
        have_formula = true;
      }
      for (const auto& [d, pos] : s.matches) {
        if (!matchable) break;
        mono = true;
        const int isotopes = isotopeSearch(ion, pos, r.peaks[static_cast<size_t>(pos)].peak_mz);
        if (z >= 2 && !isotopes) continue;  // a multiply charged ion needs an isotope peak
        const Candidate c{pos, 0, pos, d};
        checkBudget(s.groups.size(), kMaxMatchesPerRecord, "matches");
        s.labels_proposed.push_back(c);
        s.groups.push_back(c);
        ++count;
      }
      if (count > 0) {
        commitAndRecord(ion, code);
        continue;
      }
      // No candidate: the isotope peaks alone may still show the ion.
      if (da && (code > 10 || code == glyco_code::kA || !matchable)) continue;
      if (r.peaks.empty()) continue;
      mono = false;
      if (!have_formula) formula = g.formula(ion.name, z);
      if (s.prefilters && !mayFindIsotopePeak(s.by_mz, ctx, r.electron_mass_signed, formula, z, ion.mz))
        continue;
      if (isotopeSearch(ion, 0, ion.mz)) commitAndRecord(ion, code);
    }
  }

  // ---- reporters ----

  void labelReporters() {
    const double* singly = nullptr;
    for (const GlycoIon& ion : g.ions)
      if (ion.charge == 1 && nameOf(ion).family == IonFamily::kPrecursor && nameOf(ion).loss == LossKind::kNone)
        singly = &ion.mz;
    velmora::labelReporters(r, ctx, s.by_mz, singly, [&](size_t pos, const PeakLabel& plain) {
      GlycoLabel l;
      l.plain = plain;
      s.labels.add(pos, l);
    });
  }

  // ---- internal pieces ----

  // Internal pieces label the peaks that have no label yet (the only labels written in this
  // pass are internal ones, so that set does not change while it runs).
  void labelInternalFragments() {
    PlainIons& ions = s.internal;
    ions.reset(ctx.tables().chemistry);
    ions.residue = g.residue;
    ions.residue_mass = g.residue_mass;
    ions.mods.marked = g.mods.marked;
    std::vector<int>& open_peaks = s.open_peaks;
    open_peaks.clear();
    for (size_t pos = 0; pos < r.peaks.size(); ++pos)
      if (s.labels.empty(pos)) open_peaks.push_back(static_cast<int>(pos));
    matchInternalPieces(r, ctx, s.seen, open_peaks, ions, s.internal_matches);
    s.internal_isotope_labelled.assign(ions.fragments.size(), 0);
    const std::vector<TheoreticalIon>& pieces = ions.code(PlainCode::kInternal);
    for (const IonMatch& m : s.internal_matches) {
      GlycoLabel l;
      l.plain.ion = pieces[m.ion].kind;
      l.plain.deviation = m.d;
      s.labels.add(static_cast<size_t>(m.pos), l);
    }
  }

  // ---- the isotope post-pass ----

  // An immonium ion and an internal piece may share a name; their isotope searches count as
  // one. The pairs of such, found once the pieces are made.
  void linkSharedNames() {
    s.shared_names.clear();
    for (uint32_t f = 0; f < s.internal.fragments.size(); ++f) {
      const std::string_view stem = s.internal.stem(s.internal.fragments[f]);
      if (stem.size() < 3 || stem[0] != 'I') continue;
      for (const GlycoName& name : g.names)
        if (name.family == IonFamily::kImmonium && name.ion_count == 1 &&
            g.text(name.text_at, name.text_size) == stem)
          s.shared_names.emplace_back(f, name.first_ion);
    }
  }
  bool internalLabelled(uint32_t fragment) const {
    if (s.internal_isotope_labelled[fragment]) return true;
    for (const auto& [f, ion] : s.shared_names)
      if (f == fragment && s.isotope_labelled[ion]) return true;
    return false;
  }
  bool ionLabelled(uint32_t ion) const {
    if (s.isotope_labelled[ion]) return true;
    for (const auto& [f, shared] : s.shared_names)
      if (shared == ion && s.internal_isotope_labelled[f]) return true;
    return false;
  }

  // The isotope peaks of every labelled ion not searched yet: walked upwards from its peak, one
  // isotope after the other. A precursor label without charge part is searched at the record's
  // charge.
  void labelIsotopePeaks() {
    IsotopeEnvelope& envelope = s.envelope;
    linkSharedNames();
    Composition f;
    for (size_t position = 0; position < r.peaks.size(); ++position) {
      // Labels go only to later peaks, so this peak's list stays as it is while it is read.
      for (uint32_t at = s.labels.head[position]; at != 0; at = s.labels.labels[at].next) {
        const GlycoLabel base = s.labels.labels[at];
        if (base.plain.isotope != 0) continue;
        int z = 1;
        if (base.ion != GlycoLabel::kPlainLabel) {
          if (ionLabelled(base.ion)) continue;
          const GlycoIon& ion = g.ions[base.ion];
          z = base.plain.charge_shown ? ion.charge
              : g.names[ion.name].family == IonFamily::kPrecursor ? r.abs_charge
                                                                    : 1;
          if (z == 0) continue;
          if (z != ion.charge && g.ionAt(ion.name, z) < 0) continue;  // no such ion at that charge
          f = g.formula(ion.name, z);
        } else {
          if (base.plain.kind != LabelKind::kIon) continue;  // reporters have no formula
          const uint32_t fragment = base.plain.ion.fragment;
          const std::string_view stem = s.internal.stem(s.internal.fragments[fragment]);
          if (!stem.empty() && stem.back() == 'i') continue;  // reads as an isotope label
          if (internalLabelled(fragment)) continue;
          f = s.internal.formula(base.plain.ion, 1);
        }
        if (f.hasNegative()) continue;
        if (s.prefilters && !mayFindIsotopePeak(s.by_mz, ctx, r.electron_mass_signed, f, z, r.peaks[position].peak_mz,
                                                s.by_mz.rank[position]))
          continue;
        SearchEnvelope search(ctx.tables().isotope_calculator, f, z, r.electron_mass_signed, envelope);
        if (search.empty()) continue;
        const Peak& labelled = r.peaks[position];
        const int reference = referenceIsotope(ctx, envelope, labelled.peak_mz);
        walkIsotopePeaks(r.peaks, ctx, search, reference + 1, position + 1,
                         [](size_t from, double) { return from; },
                         [&](int i, size_t k, double d) {
                           GlycoLabel l = base;
                           l.plain.isotope = static_cast<uint8_t>(i);
                           l.plain.deviation = d;
                           s.labels.add(k, l);
                           if (base.ion != GlycoLabel::kPlainLabel)
                             s.isotope_labelled[base.ion] = 1;
                           else
                             s.internal_isotope_labelled[base.plain.ion.fragment] = 1;
                         });
      }
    }
  }

  // ---- statistics ----

  void summarise() {
    s.summaries.assign(r.peaks.size(), LabelSummary{});
    std::string text;
    for (size_t pos = 0; pos < r.peaks.size(); ++pos) {
      LabelSummary& sum = s.summaries[pos];
      sum.assigned = !s.labels.empty(pos);
      for (uint32_t at = s.labels.head[pos]; at != 0; at = s.labels.labels[at].next) {
        const GlycoLabel& l = s.labels.labels[at];
        if (l.ion != GlycoLabel::kPlainLabel) {
          const GlycoName& n = g.names[g.ions[l.ion].name];
          switch (n.family) {
            case IonFamily::kPrecursor:
              sum.counted = false;
              break;
            case IonFamily::kB:
              if (sum.b < 0) sum.b = n.number;
              break;
            case IonFamily::kY:
              if (sum.y < 0) sum.y = n.number;
              break;
            // After "b" the apostrophe of a b' label reads as fragment 0.
            case IonFamily::kBPrime:
              if (sum.b < 0) sum.b = 0;
              if (sum.b_prime < 0) sum.b_prime = n.number;
              break;
            case IonFamily::kYPrime:
              if (sum.y < 0) sum.y = 0;
              if (sum.y_prime < 0) sum.y_prime = n.number;
              break;
            default:
              break;
          }
          continue;
        }
        switch (l.plain.kind) {
          case LabelKind::kIon:
            break;  // internal pieces
          case LabelKind::kReporter:
            text.assign(l.plain.text);
            text += l.plain.key;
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

int annotateGlycoRecord(SpectrumRecord& r, const AnnotatorContext& ctx, GlycoScratch& s) {
  s.labels.reset(r.peaks.size());
  for (GlycoName& n : s.ions.names) n.seen = false;
  s.isotope_labelled.assign(s.ions.ions.size(), 0);
  s.internal_isotope_labelled.clear();
  r.intensity_floor = r.max_intensity / 100;
  GlycoMatcher m{r, ctx, s, s.ions, true, false, 0, false, 0, {}};
  m.peakOrder();
  m.walkOrder();
  m.labelReporters();
  for (int slot = 0; slot < glyco_code::kSlots; ++slot) m.matchSlot(slot);
  m.labelInternalFragments();
  m.labelIsotopePeaks();
  m.summarise();
  return appendStatistics(r, ctx, s.summaries);
}

void appendGlycoPeakLabels(std::string& out, const GlycoScratch& s, size_t peak, std::string_view unit) {
  s.labels.appendText(out, peak, [&](const GlycoLabel& l) {
    if (l.ion == GlycoLabel::kPlainLabel) {
      appendLabelText(out, s.internal, l.plain, unit);
      return;
    }
    const GlycoIon& ion = s.ions.ions[l.ion];
    s.ions.appendName(out, ion.name);
    appendLabelEnd(out, l.plain, ion.charge, unit);
  });
}

}  // namespace velmora
