#include "annotation/record_quality.h"

#include <algorithm>
#include <cmath>

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "ions/glycan_compositions.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// Mass of 13C less 12C: a precursor picked on an isotope peak lies n of these over z above
// the monoisotopic m/z.
constexpr double kCarbon13Spacing = 1.0033548378;
constexpr int kMaxIsotopeOffset = 3;

// The bin of a deviation over the tolerance window, -tol .. +tol.
uint8_t errorBin(double deviation, double tolerance) {
  const double at = (deviation + tolerance) / (2.0 * tolerance) * kLabelErrorBins;
  const int bin = static_cast<int>(std::floor(at));
  return static_cast<uint8_t>(std::clamp(bin, 0, kLabelErrorBins - 1));
}

bool isBackbone(IonFamily f) { return f == IonFamily::kB || f == IonFamily::kY; }

unsigned warningsOf(std::string_view log) {
  unsigned kinds = 0;
  while (!log.empty()) {
    const size_t end = std::min(log.find('\n'), log.size());
    const std::string_view line = log.substr(0, end);
    log.remove_prefix(std::min(end + 1, log.size()));
    if (line.empty()) continue;
    if (line.find(" is too big for ") != std::string_view::npos) kinds |= kWarnPrecursor;
    else if (line.find("Unknown ion: ") != std::string_view::npos) kinds |= kWarnUnknownIon;
    else kinds |= kWarnOther;
  }
  return kinds;
}

// n when the recorded precursor lies n 13C spacings (1 .. 3) above the theoretical m/z within
// the tolerance, else -1.
int8_t isotopeOffset(const SpectrumRecord& r, const RunSettings& ctx) {
  if (r.abs_charge == 0 || r.theo_precursor_mz <= 0.0) return -1;
  const double step = kCarbon13Spacing / r.abs_charge;
  const long n = std::lround((r.precursor_mz - r.theo_precursor_mz) / step);
  if (n < 1 || n > kMaxIsotopeOffset) return -1;
  const double expected = r.theo_precursor_mz + static_cast<double>(n) * step;
  const Tolerance window = ctx.tolerance;
  return window.accepts(window.deviation(r.precursor_mz, expected)) ? static_cast<int8_t>(n) : -1;
}


// The evidence flags, Y-ion and oxonium counts of a glycopeptide record from its labels.
void measureGlycan(const SpectrumRecord& r, const GlycoScratch& s, RecordQuality& q) {
  const GlycoIons& g = s.ions;
  bool hexnac = false, neuac = false, neugc = false, fucose_y = false, y_part = false,
       y0_y1 = false;
  unsigned ladder = 0;
  std::vector<uint32_t> y_names, oxonium_names;
  // Flags and name lists, sorted below: every label taken in the order it was made.
  for (size_t at = 1; at < s.labels.labels.size(); ++at) {
    const GlycoLabel& l = s.labels.labels[at];
    if (l.ion == GlycoLabel::kPlainLabel) continue;
    const GlycoIon& ion = g.ions[l.ion];
    uint32_t name = ion.name;
    const GlycoName& n = g.names[name];
    if (n.family == IonFamily::kOxonium) {
      oxonium_names.push_back(name);
      // The oxonium ion itself, not a loss made of it, at charge 1 on its own peak.
      if (n.loss != LossKind::kNone || ion.charge != 1 || l.plain.isotope != 0) continue;
      const std::string_view part = g.partText(n.part);
      const bool whole = n.variant == kBare, dry = n.variant == kOneWater;
      if (part == "G" && whole) hexnac = true;
      if (part == "S" && (whole || dry)) neuac = true;
      if (part == "Sg" && (whole || dry)) neugc = true;
    } else if (n.family == IonFamily::kYIon) {
      y_names.push_back(name);
      // A loss of a Y ion keeps the glycan part of the Y ion it is made from.
      while (g.names[name].loss != LossKind::kNone && g.names[name].parent >= 0)
        name = static_cast<uint32_t>(g.names[name].parent);
      const GlycoName& stem = g.names[name];
      if (stem.loss != LossKind::kNone) continue;
      if (stem.variant == kBare) {
        y0_y1 = true;  // Y0
        if (n.loss == LossKind::kNone) ladder |= 1u;
      } else if (stem.variant == kWithPart) {
        const std::string_view part = g.partText(stem.part);
        y_part = true;
        if (part.find('F') != std::string_view::npos) fucose_y = true;
        if (part == "G") y0_y1 = true;  // Y1
        if (n.loss == LossKind::kNone) {
          const std::string_view text = g.text(stem.text_at, stem.text_size);
          if (text.size() == 2 && text[0] == 'Y' && text[1] >= '0' && text[1] <= '9')
            ladder |= 1u << (text[1] - '0');
        }
      }
    }
  }
  auto distinct = [](std::vector<uint32_t>& v) {
    std::sort(v.begin(), v.end());
    return static_cast<int32_t>(std::unique(v.begin(), v.end()) - v.begin());
  };
  q.y_ions = distinct(y_names);
  q.oxonium_ions = distinct(oxonium_names);
  q.ladder_steps = __builtin_popcount(ladder);
  auto unitTotal = [&](std::string_view code) { return g.glyco ? glycanUnitTotal(r, *g.glyco, code) : 0; };
  unsigned missing = 0;
  if (!hexnac) missing |= kNoHexNAcOxonium;
  if (unitTotal("S") > 0 && !neuac) missing |= kNoNeuAcOxonium;
  if (unitTotal("Sg") > 0 && !neugc) missing |= kNoNeuGcOxonium;
  if (unitTotal("F") > 0 && !fucose_y) missing |= kNoFucoseYIon;
  if (!y_part) missing |= kNoYIon;
  if (!y0_y1) missing |= kNoY0OrY1;
  q.missing_evidence = missing;
}

}  // namespace

const char* evidenceName(int i) {
  constexpr const char* kNames[kEvidenceCount] = {"no-HexNAc-oxonium", "no-NeuAc-oxonium",
                                                  "no-NeuGc-oxonium",  "no-fucose-Y",
                                                  "no-Y-ion",          "no-Y0-Y1"};
  return kNames[i];
}

RecordQuality measureRecord(const SpectrumRecord& r, const RunSettings& ctx,
                            const PlainScratch* plain, const GlycoScratch* glyco,
                            std::string_view log, std::vector<uint8_t>& error_bins) {
  RecordQuality q;
  q.assigned_fraction = 1.0 - r.unassigned_fraction;
  q.has_precursor_error = r.precursor_mz != 0.0 && r.abs_charge != 0;
  q.precursor_error = r.precursor_mz_diff;
  q.cleavages = r.length > 1 ? r.length - 1 : 0;
  q.cleavages_explained = r.cleavages_explained;
  q.warnings = warningsOf(log);
  if (q.warnings & kWarnPrecursor) q.isotope_offset = isotopeOffset(r, ctx);
  if (r.comment_line_index > 0) {
    const std::string_view comment = r.header_lines[static_cast<size_t>(r.comment_line_index - 1)];
    q.ion_trap = comment.find(" Inst=it") != std::string_view::npos;
  }
  const double tolerance = ctx.tolerance.value > 0.0 ? ctx.tolerance.value : 1.0;
  // Only the bins' counts are read: every label of the record is taken in the order it was
  // made (labels[0] is unused), not peak by peak.
  if (plain) {
    const std::vector<PeakLabel>& labels = plain->labels.labels;
    for (size_t at = 1; at < labels.size(); ++at) {
      const PeakLabel& l = labels[at];
      if (l.kind == LabelKind::kIon && l.isotope == 0 && isBackbone(l.ion.family))
        error_bins.push_back(errorBin(l.deviation, tolerance));
    }
  } else if (glyco) {
    q.glycopeptide = true;
    const std::vector<GlycoLabel>& labels = glyco->labels.labels;
    for (size_t at = 1; at < labels.size(); ++at) {
      const GlycoLabel& l = labels[at];
      if (l.ion == GlycoLabel::kPlainLabel || l.plain.isotope != 0) continue;
      if (isBackbone(glyco->ions.names[glyco->ions.ions[l.ion].name].family))
        error_bins.push_back(errorBin(l.plain.deviation, tolerance));
    }
    measureGlycan(r, *glyco, q);
  }
  return q;
}

unsigned failedFilters(const RecordQuality& q, const RecordFilters& f) {
  unsigned failed = 0;
  if ((f.active & kFilterMinAssigned) && !(q.assigned_fraction >= f.min_assigned))
    failed |= kFilterMinAssigned;
  // A record without a recorded precursor m/z has no error to judge.
  if ((f.active & kFilterMaxPrecursorError) && q.has_precursor_error &&
      !(std::fabs(q.precursor_error) <= f.max_precursor_error))
    failed |= kFilterMaxPrecursorError;
  if ((f.active & kFilterMinCoverage) && !(coverageOf(q) >= f.min_coverage))
    failed |= kFilterMinCoverage;
  if ((f.active & kFilterGlycanEvidence) && q.glycopeptide && q.missing_evidence != 0)
    failed |= kFilterGlycanEvidence;
  return failed;
}

}  // namespace velmora
