#pragma once
// Glycan compositions of a glycopeptide and its oxonium, Y, b' and y' ions.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

void deriveGlycanCompositions(SpectrumRecord& r, AnnotatorContext& ctx);
int enumerateGlycanSubcompositions(SpectrumRecord& r, AnnotatorContext& ctx, int index);
int addGlycanFragments(SpectrumRecord& r, AnnotatorContext& ctx);

int countGlycanUnits(const std::string& composition);
bool passesNGlycanCore(const std::string& composition);
std::string glycanYLabel(const std::string& composition, const AnnotatorContext& ctx);

}  // namespace velmora
