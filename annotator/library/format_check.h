#pragma once
// The check of the whole library before annotation: Name line shape, residue letters,
// modification text and names, glycan units, peak lines. Stops at the first faulty record.

namespace velmora {

struct AnnotatorContext;
class LibraryText;

// Reads the input library into `library` (read once, for the annotation too) and checks it;
// `records` (optional) receives the number of records read, the faulty one included.
int checkLibraryFormat(AnnotatorContext& ctx, LibraryText& library, long long* records = nullptr);

}  // namespace velmora
