#pragma once
// Annotation of a glycopeptide record on typed ions. The matcher walks the ion-type codes in
// order; for every ion it collects candidate peaks, asks a multiply charged ion for an isotope
// peak as confirmation (a single peak at the m/z of a charge 2 ion is too often something
// else), then keeps one peak per label: the one with the smallest error as printed in ppm mode,
// the best-spaced isotope group in Da mode. Reporter labels, internal pieces and the isotope
// post-pass add to the same match records; statistics and label texts are made from them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/peak_labels.h"
#include "annotation/peak_match.h"
#include "annotation/statistics.h"
#include "chemistry/isotope_envelope.h"
#include "ions/glyco_ions.h"
#include "ions/observed_register.h"
#include "ions/plain_ions.h"

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

// One label of a peak: an ion of GlycoIons, or (ion == kPlainLabel) an internal piece or a
// reporter as `plain` describes it. The isotope, charge part and deviation are in `plain` for
// both.
struct GlycoLabel {
  static constexpr uint32_t kPlainLabel = UINT32_MAX;
  uint32_t next = 0;  // the peak's next label; 0 ends the list
  uint32_t ion = kPlainLabel;
  PeakLabel plain;
};

using GlycoLabels = LabelLists<GlycoLabel>;

// A label the matcher proposes for the ion in hand: a peak, the isotope and the deviation;
// `group` is the candidate monoisotopic peak an isotope label belongs to.
struct Candidate {
  int group = 0;
  int isotope = 0;
  int pos = 0;
  double deviation = 0.0;
};

// What a glycopeptide record's annotation works in, reused from record to record.
struct GlycoScratch {
  GlycoIons ions;
  PlainIons internal;  // the internal pieces
  GlycoLabels labels;
  std::vector<LabelSummary> summaries;
  IsotopeEnvelope envelope;
  MzOrder by_mz;
  std::vector<uint8_t> isotope_labelled;           // by ion of GlycoIons::ions
  std::vector<uint8_t> internal_isotope_labelled;  // by internal fragment
  std::vector<std::pair<double, int>> matches;     // scratch: (deviation, position)
  std::vector<Candidate> labels_proposed, groups, proposed_now;
  std::vector<int> open_peaks;
  std::vector<IonMatch> internal_matches;
  ObservedIons seen;
  std::vector<uint8_t> keep;  // ions of GlycoIons::ions in the walk
  std::vector<std::pair<uint32_t, uint32_t>> shared_names;  // internal piece, immonium ion of its name
  // Off only to show that the shortcuts skip no ion and no search that would label a peak.
  bool prefilters = true;
};

// Everything between reading a glycopeptide record's peaks and writing it. 0 when the run must
// stop.
int annotateGlycoRecord(SpectrumRecord& r, const AnnotatorContext& ctx, GlycoScratch& s);

// The labels of one peak as written (without quotes), "?" when it has none.
void appendGlycoPeakLabels(std::string& out, const GlycoScratch& s, size_t peak, std::string_view unit);

}  // namespace velmora
