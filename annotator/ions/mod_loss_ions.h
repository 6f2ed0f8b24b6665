#pragma once
// Ions that lost a modification group (phosphate, sulfo, methanesulfenic acid, hexose parts,
// isobaric labels) once or several times.

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

int addModLossIons(SpectrumRecord& r, AnnotatorContext& ctx);
int addGlycoModLossIons(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
