#pragma once
// What one record may make while it is annotated. A long peptide at a high charge, matched with
// a wide tolerance against many peaks (1,000 residues, charge 20 and 100,000 peaks are within
// the format check's limits), would otherwise make tens of millions of matches and labels:
// gigabytes for one record. Past these counts the record is not annotated, with a message.

#include <cstddef>

namespace velmora {

// About 100 MB of labels and 64 MB of matches; a record of 2,000 peaks stays far below with
// a hundred labels on every peak.
inline constexpr size_t kMaxLabelsPerRecord = size_t{1} << 20;
inline constexpr size_t kMaxMatchesPerRecord = size_t{4} << 20;

// Thrown when a record goes past its budget; the driver names the record.
struct RecordTooLarge {
  const char* what;  // "labels", "matches"
  size_t limit;
};

// Throws RecordTooLarge when `count` more would pass `limit`.
inline void checkBudget(size_t count, size_t limit, const char* what) {
  if (count >= limit) throw RecordTooLarge{what, limit};
}

}  // namespace velmora
