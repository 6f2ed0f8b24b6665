#pragma once
// The modifications of a plain peptide record as flat arrays: every item's position and name in
// text order, the residues they mark, and for each tracked modification its sites counted in
// every prefix and suffix. Reused from record to record.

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

struct TrackedSites {
  int sites = 0;
  std::vector<int> in_prefix;  // by fragment number 1 .. length: sites among the first residues
  std::vector<int> in_suffix;  // the same among the last residues
};

struct ModificationSites {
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
};

// Reads the record's modification text (positions, names, tracked sites). 0, with the messages
// in the log, when an item names a position outside the peptide or an unknown modification.
int readModificationSites(const SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx,
                          ModificationSites& m);

}  // namespace velmora
