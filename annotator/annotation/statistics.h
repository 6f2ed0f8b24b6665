#pragma once
// Spectrum statistics: how much of the spectrum the labels explain, inserted into the record's
// Comment line.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int appendStatistics(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
