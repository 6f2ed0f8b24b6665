#pragma once
// iTRAQ and TMT reporter and intact-label ions, and TMT precursors that lost the reporter.

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int matchTmtIons(SpectrumRecord& r, AnnotatorContext& ctx);
int matchItraqIons(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
