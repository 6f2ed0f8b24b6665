#pragma once
// The check of the whole library before annotation: Name line shape, residue letters,
// modification text and names, glycan units, peak lines. Stops at the first faulty record.

namespace velmora {

struct AnnotatorContext;

int checkLibraryFormat(AnnotatorContext& ctx);

}  // namespace velmora
