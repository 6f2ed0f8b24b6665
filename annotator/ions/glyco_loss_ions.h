#pragma once
// Neutral losses of glycopeptide ions: staged single losses, then conditional double losses.

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int addGlycoNeutralLossIons(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
