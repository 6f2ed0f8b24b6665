#pragma once
// Ions that lost a modification group (phosphate, sulfo, methanesulfenic acid, hexose parts,
// isobaric labels) once or several times.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int addModLossIons(SpectrumRecord& r, AnnotatorContext& ctx);

// Counted sites of a tracked modification in the record (0 when it has none).
int modSiteCount(const SpectrumRecord& r, const std::string& key);

}  // namespace velmora
