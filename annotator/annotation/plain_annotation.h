#pragma once
// Annotation of a plain peptide record on typed ions: the matcher's three phases, the reporter
// labels, the internal fragments and the isotope post-pass write match records; the statistics
// and the written labels are made from them.

#include <vector>

#include "annotation/peak_labels.h"
#include "annotation/peak_match.h"
#include "annotation/statistics.h"
#include "chemistry/isotope_envelope.h"
#include "ions/observed_register.h"
#include "ions/plain_ions.h"

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;


// What a plain record's annotation works in, reused from record to record.
struct PlainScratch {
  PlainIons ions;
  PeakLabels labels;
  std::vector<LabelSummary> summaries;
  IsotopeEnvelope envelope;
  MzOrder by_mz;
  std::vector<IonMatch> matches;
  std::vector<std::pair<uint32_t, uint32_t>> found_ions;  // ions with a peak in their window
  std::vector<int> open_peaks;
  std::vector<int> labelled_peaks;  // positions of the peaks with a label, in order
  ObservedIons seen;
  // Off only to show that the shortcuts skip no search that would label a peak.
  bool prefilters = true;
};

// Everything between reading a plain record's peaks and writing it. 0 when the run must stop.
int annotatePlainRecord(SpectrumRecord& r, const AnnotatorContext& ctx, PlainScratch& s);

// The labels of one peak as written (without quotes), "?" when it has none.
void appendPeakLabels(std::string& out, const PlainScratch& s, size_t peak, std::string_view unit);

}  // namespace velmora
