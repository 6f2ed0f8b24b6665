#pragma once
// Labels of internal fragments on peaks that carry no other label (or only internal ones).

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int labelInternalFragments(SpectrumRecord& r, AnnotatorContext& ctx, int code);

}  // namespace velmora
