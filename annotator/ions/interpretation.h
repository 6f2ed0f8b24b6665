#pragma once
// Interpretation of a record's peptide: charge bookkeeping, the modifications placed on the
// residues, tracked modification sites and the check of the recorded precursor m/z.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct RunSettings;
struct Diagnostics;
struct LoadedTables;
struct SpectrumRecord;
struct Tolerance;

int prepareCharge(SpectrumRecord& r, const RunSettings& ctx);
int parseModifications(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx);
int countTrackedSites(SpectrumRecord& r, const std::string& key, const std::string& pattern);
// Compares the recorded precursor m/z with theo_precursor_mz; a message when it is too far off.
void checkPrecursorMz(SpectrumRecord& r, const Tolerance& tolerance, Diagnostics& diagnostics);

}  // namespace velmora
