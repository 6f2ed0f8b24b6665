#pragma once
// Spectrum statistics: how much of the spectrum the labels explain, inserted into the record's
// Comment line.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

// What the statistics read from a peak's labels: whether it has any, whether a precursor, TMT
// or iTRAQ label keeps it out of the counts, and the fragment numbers of the first b', b, y'
// and y label (-1 when absent).
struct LabelSummary {
  bool assigned = false;
  bool counted = true;
  long long b_prime = -1, b = -1, y_prime = -1, y = -1;
};

// Adds one label's text to the summary; false for an empty label, which ends the reading.
bool noteLabel(LabelSummary& s, std::string_view label);

// The statistics from summaries made by the caller, one per peak.
int appendStatistics(SpectrumRecord& r, const AnnotatorContext& ctx,
                     const std::vector<LabelSummary>& summaries);

}  // namespace velmora
