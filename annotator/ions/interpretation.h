#pragma once
// Interpretation of a record's peptide: charge bookkeeping, the modifications placed on the
// residues, tracked modification sites and the check of the recorded precursor m/z.

namespace velmora {

struct AnnotatorContext;
struct RunSettings;
struct Diagnostics;
struct LoadedTables;
struct ModificationSites;
struct SpectrumRecord;
struct Tolerance;

int prepareCharge(SpectrumRecord& r, const RunSettings& ctx);
// A glycopeptide record's modifications: its items and tracked sites into `m` (the plain
// path's reader, see modification_sites.h), its glycans' units and compositions into the
// record. 0, with the messages in the log, when an item or a glycan is refused.
int parseModifications(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx, ModificationSites& m);
// Compares the recorded precursor m/z with theo_precursor_mz; a message when it is too far off.
void checkPrecursorMz(SpectrumRecord& r, const Tolerance& tolerance, Diagnostics& diagnostics);

}  // namespace velmora
