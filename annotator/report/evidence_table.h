#pragma once
// The report's verdict on the glycans: the share of the glycopeptide records that lack each
// piece of glycan evidence, and the records that lack the most (a fixed number, so the page does
// not grow with the library).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/record_quality.h"

namespace velmora {

inline constexpr size_t kEvidenceRows = 50;  // records listed at most

struct EvidenceRow {
  int64_t order = 0;  // 0-based place in the library
  std::string name;
  unsigned missing = 0;  // EvidenceBit
  int count = 0;         // bits set
};

struct EvidenceTally {
  int64_t glyco_records = 0;
  std::array<int64_t, kEvidenceCount> lacking{};  // records lacking each piece
  std::vector<EvidenceRow> rows;  // most missing first, then library order, once finish()ed
};

// Adds a written record (plain records count for nothing).
void addEvidence(EvidenceTally& t, int64_t order, std::string_view name, const RecordQuality& q);
// Puts the rows in their order and keeps the first kEvidenceRows.
void finishEvidence(EvidenceTally& t);

// The page's section, and the closing hints of the run as a list.
std::string evidenceSection(const EvidenceTally& t);
std::string hintsSection(const std::vector<std::string>& hints);

}  // namespace velmora
