#pragma once
// The glycopeptide matcher: per ion, candidate peaks confirmed by isotope peaks, one peak kept
// per label.

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int matchIonFamily(SpectrumRecord& r, AnnotatorContext& ctx, int code);
void resetCandidates(SpectrumRecord& r);
void commitCandidates(SpectrumRecord& r, AnnotatorContext& ctx);
int chooseIsotopeGroup(SpectrumRecord& r);

}  // namespace velmora
