/*
 * Turns a record's modification text into flat arrays that can be indexed by residue or fragment
 * number. One pass over the items stores positions and names and marks the modified residues; a
 * second pass counts, for each tracked pattern, the sites inside every prefix and suffix. The
 * second pass runs only if the first leaves the diagnostics ok. Both refill the same caller-owned
 * object, so its buffers are reused between records.
 */
#include "ions/modification_sites.h"

#include <cctype>

#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "library/record_fields.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// Each site is first entered at the shortest prefix and suffix that hold it, then running sums
// extend it to the longer ones. With length 5 and p = 1, the site enters in_prefix[2] and
// in_suffix[4], so prefixes 2 to 5 and suffixes 4 and 5 count it.
void countTracked(const SpectrumRecord& r, std::string_view key, std::string_view pattern,
                  TrackedSites& t) {
  const int length = r.length;
  t.sites = 0;
  t.in_prefix.assign(static_cast<size_t>(length) + 1, 0);
  t.in_suffix.assign(static_cast<size_t>(length) + 1, 0);
  forEachModItem(r.mods, [&](std::string_view segment) {
    if (!contains(segment, pattern)) return;
    const long long p = leadingInt(segment);
    if (p < 0 || p >= length) return;
    const char residue = r.sequence[static_cast<size_t>(p)];
    if (key == "Phospho" && residue != 'S' && residue != 'T') return;
    if (key == "Sulfo" && residue != 'S' && residue != 'T' && residue != 'Y') return;
    t.sites += 1;
    // A site at 1-based position s from the N-terminus is inside every prefix of s residues
    // or more; counted from the C-terminus likewise for the suffixes.
    t.in_prefix[static_cast<size_t>(p) + 1] += 1;
    t.in_suffix[static_cast<size_t>(length - p)] += 1;
  });
  // Must run in ascending order, since each cell adds the finished total of the one before.
  for (int i = 1; i <= length; ++i) {
    t.in_prefix[static_cast<size_t>(i)] += t.in_prefix[static_cast<size_t>(i - 1)];
    t.in_suffix[static_cast<size_t>(i)] += t.in_suffix[static_cast<size_t>(i - 1)];
  }
}

}  // namespace

void readModificationItems(const SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx,
                           ModificationSites& m) {
  const int length = r.length;
  m.items.clear();
  m.marked = r.sequence;
  m.carbamidomethyl.assign(static_cast<size_t>(length) + 1, 0);
  m.oxidised_met.assign(static_cast<size_t>(length) + 1, 0);
  forEachModItem(r.mods, [&](std::string_view item) {
    if (item.find(',') == std::string_view::npos) return;
    const long long p = leadingInt(item);
    if (p < 0 || p >= length) {
      ctx.message_builder << "! line " << r.comment_line_number << ": mod " << item
                          << " names a position outside " << r.sequence << ".\n";
      logFailure(ctx, "");
      return;
    }
    const int pos = static_cast<int>(p);
    char& marked = m.marked[static_cast<size_t>(pos)];
    if (std::isupper(static_cast<unsigned char>(marked)))
      marked = static_cast<char>(std::tolower(static_cast<unsigned char>(marked)));
    const std::string_view name = modItemName(item);
    m.items.push_back({pos, name});
    // The residues that give the modified immonium ions ICCAM and IMC.
    const char residue = r.sequence[static_cast<size_t>(pos)];
    if (residue == 'C' && (name == "CAM" || name == "Carbamidomethyl"))
      m.carbamidomethyl[static_cast<size_t>(pos) + 1] = 1;
    if (residue == 'M' && name == "Oxidation") m.oxidised_met[static_cast<size_t>(pos) + 1] = 1;
    // An unknown name is logged, but its item stays in the list.
    if (!tables.chemistry.mod(name) && !isGlycanName(name))
      logFailure(ctx, "! mod_formula " + std::string(name) + " not found.\n");
  });
}

void countTrackedSites(const SpectrumRecord& r, const LoadedTables& tables, ModificationSites& m) {
  m.tracked_keys.clear();
  // With no keys listed, every lookup finds nothing and site counts read 0.
  if (leadingInt(r.mods) == 0) return;
  size_t k = 0;
  for (const auto& [key, pattern] : tables.tracked_mod_patterns) {
    // Entries are never removed, so only the first tracked_keys.size() of them belong to this
    // record.
    if (m.tracked.size() <= k) m.tracked.emplace_back();
    m.tracked_keys.push_back(key);
    TrackedSites& t = m.tracked[k++];
    t.sites = 0;
    // Empty arrays make within() return 0 when the pattern is absent.
    t.in_prefix.clear();
    t.in_suffix.clear();
    if (contains(r.mods, pattern)) countTracked(r, key, pattern, t);
  }
}

int readModificationSites(const SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx,
                          ModificationSites& m) {
  readModificationItems(r, tables, ctx, m);
  if (!ctx.ok) return 0;
  countTrackedSites(r, tables, m);
  return 1;
}

}  // namespace velmora
