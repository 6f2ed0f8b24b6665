#include "ions/interpretation.h"

#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "ions/glycan_compositions.h"
#include "library/record_fields.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

bool contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

// Remembers the residues that give the modified immonium ions ICCAM and IMC.
void noteModifiedImmoniumSite(SpectrumRecord& r, int p, const std::string& name) {
  if (p < 0 || p >= r.length) return;
  const char residue = r.sequence[static_cast<size_t>(p)];
  if (residue == 'C' && (name == "CAM" || name == "Carbamidomethyl"))
    r.carbamidomethyl_positions.insert(p + 1);
  if (residue == 'M' && name == "Oxidation") r.oxidised_met_positions.insert(p + 1);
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
    if (std::fabs(d) > tolerance.value)
      reportPrecursor(r, diagnostics, std::floor(std::fabs(d) * 100 + 0.5) / 100, "Da");
  }
}

int prepareCharge(SpectrumRecord& r, const RunSettings& ctx) {
  r.abs_charge = r.charge < 0 ? -r.charge : r.charge;
  r.electron_mass_signed = r.charge < 0 ? -ctx.electron_mass : ctx.electron_mass;
  r.charge_sign = r.charge < 0 ? '-' : '\0';
  r.length = static_cast<int32_t>(r.sequence.size());
  return 1;
}

int parseModifications(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx) {
  for (const auto& [code, formula] : tables.glycan_unit_formulas) {
    (void)formula;
    r.glycan_unit_totals[code] = 0;
    r.glycan_unit_sites[code][-1] = -1;
  }
  r.is_glycopeptide = contains(r.mods, "G:") ? 1 : 0;
  r.is_n_glycan = r.is_glycopeptide && contains(r.mods, ",N,G:") ? 1 : 0;
  r.marked_sequence = r.sequence;
  r.mod_count = static_cast<int32_t>(leadingInt(r.mods));
  r.mods_separator = contains(r.mods, "/") ? "/" : contains(r.mods, "(") ? "(" : "";
  r.mods_close = ")";

  const std::vector<std::string> items =
      r.mods_separator.empty() ? std::vector<std::string>{r.mods}
                               : splitModItems(r.mods, r.mods_separator[0]);
  for (const std::string& item : items) {
    if (item.find(',') == std::string::npos) continue;
    const long long p = leadingInt(item);
    const bool inside = p >= 0 && p < r.length;
    if (!inside) {
      ctx.message_builder << "! line " << r.comment_line_number << ": mod " << item
                          << " names a position outside " << r.sequence << ".\n";
      logFailure(ctx, "");
      continue;
    }
    const int pos = static_cast<int>(p);
    char& marked = r.marked_sequence[static_cast<size_t>(pos)];
    if (std::isupper(static_cast<unsigned char>(marked)))
      marked = static_cast<char>(std::tolower(static_cast<unsigned char>(marked)));
    auto& at_pos = r.mod_names_by_pos[pos];
    const int k = static_cast<int>(at_pos.size()) + 1;
    std::string name = item.substr(0, item.find(r.mods_close));
    name = name.substr(name.rfind(',') + 1);
    at_pos[k] = name;
    noteModifiedImmoniumSite(r, pos, name);
    const bool glycan = name.rfind("G:", 0) == 0;
    // Glycan sites count for every charge but 0, so a negative glycopeptide weighs its glycan.
    if (r.charge != 0 && glycan) {
      r.glycan_name_count[name] += 1;
      r.glycan_name_by_pos[pos] = name;
    }
    if (!tables.mod_formulas.count(name) && !r.glycan_rows.count(name)) {
      if (glycan) {
        r.glycan_rows[name].formula = "G:" + std::to_string(pos);
      } else {
        logFailure(ctx, "! mod_formula " + name + " not found.\n");
      }
    }
  }
  deriveGlycanCompositions(r, tables, ctx);
  if (!ctx.ok) return 0;

  if (r.mod_count != 0) {
    for (const auto& [key, pattern] : tables.tracked_mod_patterns) {
      r.mod_site_count[key] = 0;
      if (contains(r.mods, pattern.c_str())) countTrackedSites(r, key, pattern);
    }
  }
  return 1;
}

int countTrackedSites(SpectrumRecord& r, const std::string& key, const std::string& pattern) {
  const std::vector<std::string> segments =
      r.mods_separator.empty() ? std::vector<std::string>{r.mods}
                               : splitModItems(r.mods, r.mods_separator[0]);
  std::vector<int> from_n, from_c;
  for (const std::string& segment : segments) {
    if (segment.find(pattern) == std::string::npos) continue;
    const long long p = leadingInt(segment);
    if (p < 0 || p >= r.length) continue;
    const char residue = r.sequence[static_cast<size_t>(p)];
    if (key == "Phospho" && residue != 'S' && residue != 'T') continue;
    if (key == "Sulfo" && residue != 'S' && residue != 'T' && residue != 'Y') continue;
    r.mod_site_count[key] += 1;
    from_n.push_back(static_cast<int>(p) + 1);
    from_c.push_back(r.length - static_cast<int>(p));
  }
  if (from_n.empty()) return 1;
  auto& prefix = r.mod_sites_in_prefix[key];
  auto& suffix = r.mod_sites_in_suffix[key];
  for (int i = 1; i <= r.length; ++i) {
    int in_prefix = 0, in_suffix = 0;
    for (int s : from_n) in_prefix += s <= i;
    for (int s : from_c) in_suffix += s <= i;
    prefix[i] = in_prefix;
    suffix[i] = in_suffix;
  }
  return 1;
}

}  // namespace velmora
