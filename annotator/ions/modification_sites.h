#pragma once
// The modifications of a record as flat arrays: every item's position and name, the residues
// they mark, and for each tracked modification its sites counted in every prefix and suffix.
// Both ion builders read them; reused from record to record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Diagnostics;
struct LoadedTables;
struct SpectrumRecord;

struct ModificationItem {
  int position;           // 0-based residue
  std::string_view name;  // a view into the record's modification text
};

// A glycan item's name: "G:" and its composition.
inline bool isGlycanName(std::string_view name) { return name.substr(0, 2) == "G:"; }

struct TrackedSites {
  int sites = 0;
  std::vector<int> in_prefix;  // by fragment number 1 .. length: sites among the first residues
  std::vector<int> in_suffix;  // the same among the last residues

  // The sites inside the fragment of `number` residues from the C-terminus (else the N-terminus).
  int within(bool c_terminal, int number) const {
    const std::vector<int>& counts = c_terminal ? in_suffix : in_prefix;
    return number >= 1 && static_cast<size_t>(number) < counts.size() ? counts[static_cast<size_t>(number)] : 0;
  }
};

struct ModificationSites {
  // In text order; a glycopeptide record's by position (text order within one), the order its
  // notations and views list them in.
  std::vector<ModificationItem> items;
  std::string marked;               // the peptide with modified residues in lower case
  std::vector<char> carbamidomethyl;  // by 1-based position: C carrying CAM
  std::vector<char> oxidised_met;     // by 1-based position: oxidised M
  std::vector<std::string_view> tracked_keys;  // in key order
  std::vector<TrackedSites> tracked;           // by tracked key

  const TrackedSites* find(std::string_view key) const {
    for (size_t k = 0; k < tracked_keys.size(); ++k)
      if (tracked_keys[k] == key) return &tracked[k];
    return nullptr;
  }
  // The sites of a tracked modification on the record (0 for any other).
  int siteCount(std::string_view key) const {
    const TrackedSites* t = find(key);
    return t ? t->sites : 0;
  }
};

// Reads the record's modification items (positions, names, marked residues). Logs an item that
// names a position outside the peptide (and leaves it out) and a name without a loaded row (a
// glycan's row may be the record's own).
void readModificationItems(const SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx,
                           ModificationSites& m);
// Counts the sites of every tracked modification in the record's modification text.
void countTrackedSites(const SpectrumRecord& r, const LoadedTables& tables, ModificationSites& m);
// Both, for a plain record. 0, with the messages in the log, when an item names a position
// outside the peptide or an unknown modification.
int readModificationSites(const SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx,
                          ModificationSites& m);

}  // namespace velmora
