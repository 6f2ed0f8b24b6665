#pragma once
// Glycan compositions of a glycopeptide record: the formula of every glycan and the units
// carried by every prefix and suffix of the peptide.

namespace velmora {

struct AnnotatorContext;
struct LoadedTables;
struct SpectrumRecord;

// Gives the record's glycans their rows in the modification table (a placeholder row for a
// glycan without sites that count, reported in the console text).
void deriveGlycanCompositions(SpectrumRecord& r, AnnotatorContext& ctx);

// Puts the glycan rows the record set back as `loaded` has them, so that the next record finds
// the table as it was loaded, whichever records came before it.
void restoreGlycanRows(const SpectrumRecord& r, AnnotatorContext& ctx, const LoadedTables& loaded);

}  // namespace velmora
