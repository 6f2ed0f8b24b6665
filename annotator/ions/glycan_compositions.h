#pragma once
// Glycan compositions of a glycopeptide record: the formula of every glycan and the units
// carried by every prefix and suffix of the peptide.

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

void deriveGlycanCompositions(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
