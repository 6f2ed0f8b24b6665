#pragma once
// The matcher of plain peptides: every peak within tolerance of an ion gets its label; a ions
// and double losses only when the ions they derive from were matched first.

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int matchPlainIons(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
