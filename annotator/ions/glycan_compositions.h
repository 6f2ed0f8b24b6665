#pragma once
// Glycan compositions of a glycopeptide record: the formula of every glycan and the units
// carried by every prefix and suffix of the peptide, by the loaded unit's index.

#include <string>
#include <string_view>

namespace velmora {

struct Composition;
struct Diagnostics;
struct GlycoChemistry;
struct LoadedTables;
struct SpectrumRecord;

// Notes a glycan item of the record: its site and name (none at charge 0, under which no glycan
// weighs), and a placeholder row naming its place when the name has no loaded row and no row of
// the record's own yet.
void noteGlycanItem(SpectrumRecord& r, const LoadedTables& tables, int position, std::string_view name);

// Gives the record's glycans their rows among the record's own (a placeholder row for a
// glycan without sites that count, reported in the console text), each parsed once.
void deriveGlycanCompositions(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx);

// A modification's formula text as the record reads the table: its own row, else the loaded
// one; null when neither has the name.
const std::string* modFormulaOf(const SpectrumRecord& r, const LoadedTables& tables, const std::string& name);
// The record's total of the glycan unit with that code (0 for a code the unit table lacks).
int glycanUnitTotal(const SpectrumRecord& r, const GlycoChemistry& gc, std::string_view code);
// The same as a composition.
const Composition* modCompositionOf(const SpectrumRecord& r, const LoadedTables& tables, std::string_view name);

}  // namespace velmora
