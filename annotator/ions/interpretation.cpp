/*
 * Sets up a record's charge fields, reads its modifications and compares its recorded precursor
 * m/z with the theoretical one. The functions pass results through the record: prepareCharge must
 * run before checkPrecursorMz, which reads abs_charge and also needs theo_precursor_mz filled in.
 * Modification items go to the caller's ModificationSites instead.
 */
#include "ions/interpretation.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/annotator_context.h"
#include "ions/glycan_compositions.h"
#include "ions/modification_sites.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

bool contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

void reportPrecursor(SpectrumRecord& r, Diagnostics& ctx, double difference,
                     const char* unit) {
  ctx.message_builder << "! line " << r.comment_line_number
                      << ": theoretical m/z=" << r.theo_precursor_mz
                      << " experimental m/z=" << r.precursor_mz << " difference=" << difference
                      << unit << " is too big for " << r.sequence << "/" << r.charge << "_"
                      << r.mods << "\n";
  logMessage(ctx, "");
}

}  // namespace

// Both early returns leave precursor_mz_diff as it was. Otherwise it keeps its sign, and only the
// size is tested and reported.
void checkPrecursorMz(SpectrumRecord& r, const Tolerance& tolerance, Diagnostics& diagnostics) {
  if (r.abs_charge == 0) return;  // no precursor ion to compare with
  if (r.precursor_mz == 0.0) return;
  const double d = r.precursor_mz - r.theo_precursor_mz;
  if (tolerance.ppm) {
    r.precursor_mz_diff = d / r.theo_precursor_mz * tolerance.ppm_scale;
    if (std::fabs(r.precursor_mz_diff) > 21.0)
      reportPrecursor(r, diagnostics, std::fabs(r.precursor_mz_diff), "ppm");
  } else {
    r.precursor_mz_diff = d;
    // The unrounded difference is tested; the message rounds it to two decimals, so 0.1267 is
    // shown as 0.13.
    if (std::fabs(d) > tolerance.value)
      reportPrecursor(r, diagnostics, std::floor(std::fabs(d) * 100 + 0.5) / 100, "Da");
  }
}

int prepareCharge(SpectrumRecord& r, const RunSettings& ctx) {
  r.abs_charge = r.charge < 0 ? -r.charge : r.charge;
  // fragmentMz subtracts this once per charge, so the negative value adds electron mass for
  // anions.
  r.electron_mass_signed = r.charge < 0 ? -ctx.electron_mass : ctx.electron_mass;
  r.charge_sign = r.charge < 0 ? '-' : '\0';
  r.length = static_cast<int32_t>(r.sequence.size());
  return 1;
}

int parseModifications(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx, ModificationSites& m) {
  r.is_glycopeptide = contains(r.mods, "G:") ? 1 : 0;
  r.is_n_glycan = r.is_glycopeptide && contains(r.mods, ",N,G:") ? 1 : 0;
  readModificationItems(r, tables, ctx, m);
  // In text order: a glycan's placeholder row names its first place.
  for (const ModificationItem& item : m.items)
    if (isGlycanName(item.name)) noteGlycanItem(r, tables, item.position, item.name);
  // The notations list a glycopeptide's modifications by position, text order within one.
  std::vector<ModificationItem>& items = m.items;
  // A stable insertion sort: the strict comparison never swaps equal positions, so 5, 2, 5 becomes
  // 2, 5, 5 with the two 5s still in text order.
  for (size_t i = 1; i < items.size(); ++i)
    for (size_t j = i; j > 0 && items[j].position < items[j - 1].position; --j) std::swap(items[j], items[j - 1]);
  deriveGlycanCompositions(r, tables, ctx);
  // The flag is tested only once, after reading and deriving, so a record refused in either step
  // gets no site counts.
  if (!ctx.ok) return 0;
  countTrackedSites(r, tables, m);
  return 1;
}

}  // namespace velmora
