/*
 * Turns one annotated record into tab-separated transition rows. The comment fields supply the
 * retention time and the proteins; a record without a usable time is dropped before its peaks are
 * looked at. The peaks are then screened cheaply by their first label, ranked by intensity and
 * described in full only until enough different ions are found. Plain and glycopeptide records go
 * through separate label readers that fill the same Transition, so ranking and output are shared.
 * The tally counts each record once, as written or under the reason it was left out.
 */
#include "annotation/assay_library.h"

#include <algorithm>
#include <vector>

#include "annotation/analyte_notation.h"
#include "annotation/glyco_annotation.h"
#include "annotation/mzpaf_label.h"
#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "ions/glyco_ions.h"
#include "ions/plain_ions.h"
#include "library/comment_fields.h"
#include "library/record_fields.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// Library intensity given to the strongest transition of a record; the others are scaled to it.
constexpr double kStrongest = 10000.0;

// One transition candidate: a peak and its first label.
struct Transition {
  double intensity = 0.0;  // as the peak line gives it
  double product_mz = 0.0;
  int charge = 1;
  std::string type;        // "b", "y", "Y", or the mzPAF text of an oxonium ion
  int number = 0;
  std::string loss;        // "noloss", "H2O", "2H2O", "H2O-NH3", a formula
  std::string ion;         // the label's mzPAF without its deviation
  std::string annotation;  // ... with it
};

// The losses and gains of an mzPAF label behind its type ("b5-H2O^2": "H2O"), "noloss" for none.
std::string lossOf(const std::string& text, size_t type_size) {
  // Cuts off the type, then the charge from the caret on. A text with any gain keeps its signs,
  // since without them gains and losses could not be told apart.
  std::string delta = text.substr(type_size);
  if (const size_t caret = delta.find('^'); caret != std::string::npos) delta.resize(caret);
  if (delta.empty()) return "noloss";
  // Losses only: written without their signs' first "-" ("-H2O-NH3": "H2O-NH3").
  if (delta[0] == '-' && delta.find('+') == std::string::npos) delta.erase(0, 1);
  return delta;
}

// The number of glycan units in a sub-composition text ("G2H5F": 8).
int unitCount(std::string_view part) { return countGlycanUnits(part); }

// Fills the fields that both label readers share. The product m/z is the ion's theoretical one;
// the observed m/z goes only into the deviation of the annotation. An empty mzPAF text means the
// ion cannot be written, and `t` is left untouched.
bool fillFromMzpaf(Transition& t, const MzpafIon& ion, double observed, bool ppm) {
  if (ion.text.empty()) return false;
  t.product_mz = ion.mz;
  t.ion = ion.text;
  t.annotation = ion.text;
  appendMzpafDeviation(t.annotation, observed, ion.mz, ppm);
  return true;
}

// The transition of a plain record's peak, when its first label is a b or y ion; with
// `describe` false only whether it is one (the mzPAF text is made for those chosen).
bool plainTransition(const PlainScratch& s, size_t peak, double observed, const MzpafSettings& ms,
                     int max_charge, bool describe, Transition& t) {
  // Head index 0 means the peak has no label. Only the first label is looked at: if it does not
  // qualify, later ones on the same peak are not tried.
  const uint32_t first = s.labels.head[peak];
  if (!first) return false;
  const PeakLabel& label = s.labels.labels[first];
  // Isotope peaks are refused, because the row gives the m/z of the ion itself.
  if (label.kind != LabelKind::kIon || label.isotope != 0) return false;
  const Fragment& f = s.ions.fragments[label.ion.fragment];
  if (f.family != IonFamily::kB && f.family != IonFamily::kY) return false;
  if (label.ion.charge > max_charge) return false;
  if (!describe) return true;
  t.type = f.family == IonFamily::kB ? "b" : "y";
  t.number = f.number;
  t.charge = label.ion.charge;
  if (!fillFromMzpaf(t, plainMzpaf(s.ions, label, ms), observed, ms.ppm)) return false;
  // The type takes one letter plus the digits of the number: for "y12-H2O" three characters are
  // skipped and "H2O" remains.
  t.loss = lossOf(t.ion, 1 + std::to_string(t.number).size());
  return true;
}

// Glycopeptide counterpart of plainTransition, with the same meaning of `describe` and the same
// use of the first label alone. The ion families beyond b and y have to be switched on in
// `wanted`.
bool glycoTransition(const GlycoScratch& s, size_t peak, double observed, const MzpafSettings& ms,
                     int max_charge, const AssayIons& wanted, bool describe, Transition& t) {
  const uint32_t first = s.labels.head[peak];
  if (!first) return false;
  const GlycoLabel& label = s.labels.labels[first];
  if (label.ion == GlycoLabel::kPlainLabel || label.plain.isotope != 0) return false;
  const GlycoIons& g = s.ions;
  const GlycoIon& gi = g.ions[label.ion];
  const GlycoName& name = g.names[gi.name];
  if (gi.charge > max_charge) return false;
  // The family filter runs before the `describe` exit, so the cheap pass and the full pass agree
  // on which families qualify.
  switch (name.family) {
    case IonFamily::kB:
    case IonFamily::kY:
      break;
    case IonFamily::kBPrime:
      if (!wanted.b_prime) return false;
      break;
    case IonFamily::kYPrime:
      if (!wanted.y_prime) return false;
      break;
    case IonFamily::kYIon:
      if (!wanted.y_ion) return false;
      break;
    case IonFamily::kOxonium:
      if (!wanted.oxonium) return false;
      break;
    default:
      return false;
  }
  if (!describe) return true;
  if (!fillFromMzpaf(t, glycoMzpaf(s, label, ms), observed, ms.ppm)) return false;
  t.charge = gi.charge;
  if (name.family == IonFamily::kYIon) {
    t.type = "Y";
    // The glycan units the peptide keeps (Y0: none).
    t.number = name.variant == kWithPart && name.part < g.parts.size() ? unitCount(g.partText(name.part)) : 0;
    t.loss = "noloss";
  } else if (name.family == IonFamily::kOxonium) {
    // The search for a sign or caret starts at the closing bracket, so that such characters inside
    // the brackets stay part of the type.
    t.type = t.ion.substr(0, t.ion.find_first_of("+-^", t.ion.find(']')));
    t.number = name.part < g.parts.size() ? unitCount(g.partText(name.part)) : 0;
    t.loss = lossOf(t.ion, t.type.size());
  } else {
    // b' and y' share the letters of b and y here; whatever their mzPAF text holds behind the
    // number, up to the charge, goes into the loss.
    const bool b = name.family == IonFamily::kB || name.family == IonFamily::kBPrime;
    t.type = b ? "b" : "y";
    t.number = name.number;
    t.loss = lossOf(t.ion, 1 + std::to_string(t.number).size());
  }
  return true;
}

void appendNumber(std::string& out, double v, int decimals) {
  appendFixed(out, v, decimals);
}

}  // namespace

// Adds one tally to another field by field, so records can be counted separately and summed
// afterwards.
void addAssayRecord(AssayTally& total, const AssayTally& record) {
  total.records += record.records;
  total.transitions += record.transitions;
  total.too_few += record.too_few;
  total.no_time += record.no_time;
}

// The reasons for leaving records out appear only when their count is above zero, for example
// "lib.tsv (1 record, 6 transitions; 2 left out without a retention time)".
std::string assaySummary(const std::string& path, const AssayTally& total, int min_fragments) {
  std::string text = path + " (" + std::to_string(total.records) + (total.records == 1 ? " record, " : " records, ") +
                     std::to_string(total.transitions) + (total.transitions == 1 ? " transition" : " transitions");
  if (total.too_few > 0)
    text += "; " + std::to_string(total.too_few) + " left out with fewer than " + std::to_string(min_fragments) +
            " transitions";
  if (total.no_time > 0)
    text += "; " + std::to_string(total.no_time) + " left out without a retention time";
  return text + ")";
}

// The column order has to match the order in which appendAssayRows writes its values; a change in
// one needs the same change in the other.
std::string_view assayHeader() {
  return "PrecursorMz\tProductMz\tLibraryIntensity\tNormalizedRetentionTime\tPeptideSequence\t"
         "ModifiedPeptideSequence\tPrecursorCharge\tProductCharge\tFragmentType\t"
         "FragmentSeriesNumber\tFragmentLossType\tProteinId\tTransitionGroupId\tTransitionId\t"
         "Decoy\tAnnotation\n";
}

// Only switches ions on, and those named before a faulty item stay on after a false return. An
// empty item, as from an empty list or a trailing comma, counts as faulty.
bool readAssayIons(std::string_view list, AssayIons& ions, std::string& bad) {
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item == "Y") ions.y_ion = true;
    else if (item == "b'") ions.b_prime = true;
    else if (item == "y'") ions.y_prime = true;
    else if (item == "oxonium") ions.oxonium = true;
    else {
      bad = std::string(item);
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

void appendAssayRows(std::string& out, const SpectrumRecord& r, AnnotatorContext& ctx,
                     const PlainScratch* plain, const GlycoScratch* glyco, AssayTally& tally) {
  const AssaySettings& settings = ctx.assay;
  // The retention time: iRT where the record has it, else RT (seconds).
  const std::vector<CommentField> fields =
      r.comment_line_index > 0
          ? commentFields(r.header_lines[static_cast<size_t>(r.comment_line_index - 1)])
          : std::vector<CommentField>{};
  // Separate flags are needed because zero is a valid time. They also make the first usable value
  // of each kind win over later ones.
  bool have_irt = false, have_rt = false;
  double irt = 0.0, rt = 0.0;
  std::string proteins;
  for (const CommentField& f : fields) {
    const CommentKey kind = commentKey(f.key);
    if (kind == CommentKey::kIrt || kind == CommentKey::kRetentionTime) {
      const NumberText n = kind == CommentKey::kIrt ? readNumber(f.value) : retentionSeconds(f.value);
      if (n.kind == NumberText::Kind::kNotFinite) logMessage(ctx, notFiniteWarning(r.comment_line_number, f, ctx.assay.path));
      // An iRT value is a bare number, so one with a unit is skipped, and a later field may still
      // supply the time.
      if (n.kind != NumberText::Kind::kFinite || (kind == CommentKey::kIrt && !n.unit.empty())) continue;
      if (kind == CommentKey::kIrt && !have_irt) {
        have_irt = true;
        irt = n.value;
      } else if (kind == CommentKey::kRetentionTime && !have_rt) {
        have_rt = true;
        rt = n.value;
      }
    } else if (kind == CommentKey::kProtein) {
      for (const ProteinText& p : proteinsOf(f.value)) {
        // Accessions from several protein fields end up in one list, separated by semicolons.
        if (!proteins.empty()) proteins += ';';
        appendCleanText(proteins, p.accession);
      }
    }
  }
  if (!have_irt && !have_rt) {
    ++tally.no_time;
    return;
  }
  const MzpafSettings ms = mzpafSettings(ctx);
  // The absolute value covers negative precursor charges, and a charge of 0 still admits singly
  // charged fragments.
  const int max_charge = std::max(1, r.charge < 0 ? -r.charge : r.charge);
  // The peaks whose first label may be a transition, most intense first (ties: lower m/z).
  struct Ranked {
    double intensity;
    size_t index;
  };
  std::vector<Ranked> peaks;
  Transition scratch;
  // One call for both paths, the plain one taking precedence. With neither given no peak
  // qualifies, and the record ends up in `too_few`.
  const auto transition = [&](size_t i, bool describe, Transition& t) {
    return plain ? plainTransition(*plain, i, r.peaks[i].peak_mz, ms, max_charge, describe, t)
                 : glyco && glycoTransition(*glyco, i, r.peaks[i].peak_mz, ms, max_charge,
                                            settings.ions, describe, t);
  };
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    if (!transition(i, false, scratch)) continue;
    // The intensity is read from the text of the peak line. Requiring it to be above zero also
    // keeps the division by the strongest one valid.
    const double intensity = leadingDouble(fromSecondToken(r.peaks[i].line_text));
    if (intensity > 0.0) peaks.push_back({intensity, i});
  }
  // The sort is stable, so peaks equal in both intensity and m/z keep their order in the record
  // and the output is reproducible.
  std::stable_sort(peaks.begin(), peaks.end(), [&](const Ranked& a, const Ranked& b) {
    return a.intensity != b.intensity ? a.intensity > b.intensity
                                      : r.peaks[a.index].peak_mz < r.peaks[b.index].peak_mz;
  });
  // One ion once: from the most intense of the peaks it labels first.
  std::vector<Transition> candidates;
  for (const Ranked& p : peaks) {
    if (candidates.size() >= static_cast<size_t>(settings.fragments)) break;
    Transition t;
    // The full pass can still refuse a peak that the screening let through, namely when its ion
    // has no mzPAF text.
    if (!transition(p.index, true, t)) continue;
    t.intensity = p.intensity;
    // Compared without the deviation, which differs from peak to peak. A repeated ion takes up no
    // place, so a weaker peak with a new ion can follow.
    if (std::none_of(candidates.begin(), candidates.end(), [&](const Transition& c) { return c.ion == t.ion; }))
      candidates.push_back(std::move(t));
  }
  // The test for an empty list holds even with a minimum of 0, because the strongest candidate is
  // read from the front below.
  if (candidates.empty() || candidates.size() < static_cast<size_t>(settings.min_fragments)) {
    ++tally.too_few;
    return;
  }
  // A peptide without a protein stands for one of its own: OpenMS's PQP files keep only the
  // peptides of a protein, and a shared placeholder would join unrelated peptides in one.
  if (proteins.empty()) proteins = "unknown_" + r.sequence;
  const AnalyteNotation analyte = notateAnalyte(r, ctx, plain, glyco);
  // The line number of the record's name keeps two records of the same peptide and charge apart,
  // as in "L12_PEPTIDEK_2".
  const std::string group = "L" + std::to_string(r.name_line_number) + "_" + r.sequence + "_" +
                            std::to_string(r.charge);
  // The candidates were added in ranking order, so the first one is the strongest.
  const double strongest = candidates.front().intensity;
  int k = 0;
  for (const Transition& t : candidates) {
    appendNumber(out, r.theo_precursor_mz, 6);
    out += '\t';
    appendNumber(out, t.product_mz, 6);
    out += '\t';
    // With a strongest intensity of 2000, a peak of 500 is written as 2500.00.
    appendNumber(out, kStrongest * t.intensity / strongest, 2);
    out += '\t';
    // A record without iRT puts its retention time in seconds into this column.
    appendNumber(out, have_irt ? irt : rt, 4);
    out += '\t' + r.sequence + '\t' + analyte.modified + '\t' + std::to_string(r.charge) + '\t' +
           std::to_string(t.charge) + '\t';
    appendCleanText(out, t.type);
    out += '\t' + std::to_string(t.number) + '\t';
    appendCleanText(out, t.loss);
    // Rows are numbered from 1 within the group, and the 0 after the transition id fills the Decoy
    // column.
    out += '\t' + proteins + '\t' + group + '\t' + group + "_" + std::to_string(++k) + "\t0\t";
    appendCleanText(out, t.annotation);
    out += '\n';
  }
  ++tally.records;
  // `k` has counted the rows just written.
  tally.transitions += k;
}

}  // namespace velmora
