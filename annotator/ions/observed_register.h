#pragma once
// The observed-ion register of a record and the rules by which loss ions are accepted on the
// glycopeptide path.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

void resetObservedIons(SpectrumRecord& r);
void recordObservedIon(SpectrumRecord& r, AnnotatorContext& ctx, int code);
bool acceptConditionalIon(SpectrumRecord& r, const std::string& name, int charge);

}  // namespace velmora
