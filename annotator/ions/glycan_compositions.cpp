#include "ions/glycan_compositions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "chemistry/formula.h"
#include "chemistry/glyco_chemistry.h"
#include "chemistry/loaded_tables.h"
#include "core/run_context.h"
#include "core/numbers.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// Beyond this many sub-compositions a glycan is refused: their number is the product of
// (unit count + 1) over the units, so one absurd composition would exhaust memory.
constexpr long long kMaxSubcompositions = 100000;
// Every sub-composition gives its ions at every charge of the precursor; beyond this many
// sub-compositions times charges a record would take gigabytes.
constexpr long long kMaxSubcompositionCharges = 200000;
constexpr size_t kMaxGlycanText = 199;

// The line that holds the record's modification text.
int64_t recordLine(const SpectrumRecord& r) {
  return r.mods_in_name ? r.name_line_number : r.comment_line_number;
}

std::string_view glycanText(std::string_view name) {
  return name.size() > 2 ? name.substr(2, kMaxGlycanText) : std::string_view();
}

// A glycan cannot carry a negative number of units.
void refuseNegativeCount(const SpectrumRecord& r, Diagnostics& ctx, std::string_view name) {
  ctx.message_builder << "! line " << recordLine(r) << ": glycan " << name << " on "
                      << r.sequence << "/" << r.charge << " has a negative unit count.\n";
  logFailure(ctx, "");
}

// Number of non-empty sub-compositions of the record's glycan units, capped just above the
// limit.
long long subcompositionCount(const SpectrumRecord& r) {
  long long product = 1;
  for (const int32_t total : r.glycan_unit_totals) {
    if (total <= 0) continue;
    product *= static_cast<long long>(total) + 1;
    if (product > kMaxSubcompositions + 1) return kMaxSubcompositions + 1;
  }
  return product - 1;
}

// Refuses a record whose glycans have too many sub-compositions; false after the report.
bool withinSubcompositionLimit(const SpectrumRecord& r, Diagnostics& ctx) {
  const long long count = subcompositionCount(r);
  const long long charges = std::max(1, r.abs_charge);
  if (count <= kMaxSubcompositions && count * charges <= kMaxSubcompositionCharges) return true;
  std::string names;
  for (const GlycanName& glycan : r.glycan_names) {
    if (!names.empty()) names += " and ";
    names += glycan.name;
  }
  ctx.message_builder << "! line " << recordLine(r) << ": "
                      << (r.glycan_names.size() > 1 ? "glycans " : "glycan ") << names
                      << " on " << r.sequence << "/" << r.charge << " would give more than ";
  if (count > kMaxSubcompositions)
    ctx.message_builder << kMaxSubcompositions << " sub-compositions";
  else
    ctx.message_builder << kMaxSubcompositionCharges << " sub-compositions over its " << charges
                        << " charges";
  ctx.message_builder << "; such a glycan cannot be annotated.\n";
  logFailure(ctx, "");
  return false;
}

// Formula text of a glycan: its units' formulas summed, every symbol in byte order with its
// count written. `units` by the loaded unit's index.
std::string glycanFormulaText(const long long* units, const LoadedTables& tables) {
  const std::vector<GlycanUnit>& loaded = tables.glyco_chemistry.units;
  std::vector<std::pair<std::string_view, long long>> counts;
  for (size_t u = 0; u < loaded.size(); ++u) {
    if (units[u] <= 0) continue;
    for (const std::pair<std::string, int>& symbol : loaded[u].symbols) {
      const long long n = symbol.second * units[u];
      auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == symbol.first; });
      if (at == counts.end()) counts.emplace_back(symbol.first, n);
      else at->second += n;
    }
  }
  std::sort(counts.begin(), counts.end());
  std::string text;
  for (const auto& [symbol, n] : counts) {
    text += symbol;
    text += std::to_string(n);
  }
  return text;
}

int unitIndex(const std::vector<GlycanUnit>& units, std::string_view code) {
  for (size_t u = 0; u < units.size(); ++u)
    if (units[u].code == code) return static_cast<int>(u);
  return -1;
}

bool nameBefore(const std::string& a, std::string_view b) { return std::string_view(a) < b; }

const GlycanRow* ownRow(const std::vector<GlycanRow>& rows, std::string_view name) {
  auto at = std::lower_bound(rows.begin(), rows.end(), name,
                             [](const GlycanRow& row, std::string_view n) { return nameBefore(row.name, n); });
  return at != rows.end() && at->name == name ? &*at : nullptr;
}

// The record's own row of that name, made (empty) in its place among the others if need be.
GlycanRow& rowFor(std::vector<GlycanRow>& rows, std::string_view name) {
  auto at = std::lower_bound(rows.begin(), rows.end(), name,
                             [](const GlycanRow& row, std::string_view n) { return nameBefore(row.name, n); });
  if (at == rows.end() || at->name != name) at = rows.insert(at, GlycanRow{std::string(name), {}, {}});
  return *at;
}

// The units carried by residues 1..k and by the last k residues, for every k, from the units
// of every site (`site_units`, a row of the loaded units per glycan site), and
// the HexNAc count of each (at most 2, as the b' and y' ions take them).
void deriveSiteUnits(SpectrumRecord& r, const std::vector<long long>& site_units, int hexnac) {
  const size_t length = static_cast<size_t>(r.length);
  const size_t units = r.glycan_unit_totals.size();
  std::vector<int32_t>& prefix = r.prefix_glycan_units;
  std::vector<int32_t>& suffix = r.suffix_glycan_units;
  prefix.assign((length + 1) * units, 0);
  suffix.assign((length + 1) * units, 0);
  // A site at 0-based position p is inside every prefix of p + 1 residues or more and every
  // suffix of length - p or more: counted at its first, then summed along.
  size_t site = 0;
  for (const GlycanSite& s : r.glycan_sites) {
    const size_t p = static_cast<size_t>(s.position);
    const size_t first_prefix = p + 1, first_suffix = length - p;
    for (size_t u = 0; u < units; ++u) {
      const int32_t count = static_cast<int32_t>(std::min<long long>(site_units[site * units + u], INT_MAX));
      prefix[first_prefix * units + u] += count;
      suffix[first_suffix * units + u] += count;
    }
    ++site;
  }
  for (size_t k = 1; k <= length; ++k)
    for (size_t u = 0; u < units; ++u) {
      prefix[k * units + u] += prefix[(k - 1) * units + u];
      suffix[k * units + u] += suffix[(k - 1) * units + u];
    }
  r.prefix_hexnac_count.assign(length + 1, 0);
  r.suffix_hexnac_count.assign(length + 1, 0);
  if (hexnac < 0) return;
  for (size_t k = 1; k <= length; ++k) {
    r.prefix_hexnac_count[k] = std::min(prefix[k * units + static_cast<size_t>(hexnac)], 2);
    r.suffix_hexnac_count[k] = std::min(suffix[k * units + static_cast<size_t>(hexnac)], 2);
  }
}

}  // namespace

void deriveGlycanCompositions(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx) {
  // Unit counts of every glycan, added up over the record's sites. The format check refused
  // every code the unit table lacks.
  const std::vector<GlycanUnit>& loaded = tables.glyco_chemistry.units;
  const size_t units = loaded.size();
  r.glycan_unit_totals.assign(units, 0);
  std::vector<long long> site_units(r.glycan_sites.size() * units, 0);
  size_t site = 0;
  for (const GlycanSite& s : r.glycan_sites) {
    long long* at = &site_units[site++ * units];
    tokeniseFormula(glycanText(s.name), [&](std::string_view code, int count) {
      if (const int u = unitIndex(loaded, code); u >= 0) at[u] += count;
    });
    for (size_t u = 0; u < units; ++u)
      if (at[u] < 0) {
        refuseNegativeCount(r, ctx, s.name);
        return;
      }
    for (size_t u = 0; u < units; ++u) {
      int32_t& total = r.glycan_unit_totals[u];
      total = static_cast<int32_t>(std::min<long long>(total + at[u], INT_MAX));
    }
  }
  if (!withinSubcompositionLimit(r, ctx)) return;
  site = 0;
  for (const GlycanSite& s : r.glycan_sites)
    rowFor(r.glycan_rows, s.name).formula = glycanFormulaText(&site_units[site++ * units], tables);

  // A glycan row still holding its placeholder was never given a formula. The rows as the
  // record reads them, in name order: the loaded ones, the record's own in their place (of the
  // loaded rows only those holding a placeholder can be told).
  auto tell = [&](const std::string& name, const std::string& formula) {
    if (formula.rfind("G:", 0) != 0) return;
    ctx.console_text += name;
    ctx.console_text += "has G: ";
    ctx.console_text += formula;
    ctx.console_text += '\n';
  };
  const std::vector<GlycanRow>& rows = r.glycan_rows;
  size_t own = 0;
  for (const auto& [name, formula] : tables.glyco_chemistry.placeholder_rows) {
    for (; own < rows.size() && rows[own].name < name; ++own) tell(rows[own].name, rows[own].formula);
    if (own < rows.size() && rows[own].name == name) {
      tell(rows[own].name, rows[own].formula);
      ++own;
    } else {
      tell(name, formula);
    }
  }
  for (; own < rows.size(); ++own) tell(rows[own].name, rows[own].formula);

  for (GlycanRow& row : r.glycan_rows) row.composition = parseKnownFormula(row.formula, tables.symbols);
  for (GlycanName& glycan : r.glycan_names) {
    glycan.negated = Composition{};
    if (const Composition* c = modCompositionOf(r, tables, glycan.name)) glycan.negated.addScaled(*c, -1);
  }

  if (r.glycan_sites.empty()) return;
  deriveSiteUnits(r, site_units, unitIndex(loaded, "G"));
}

void noteGlycanItem(SpectrumRecord& r, const LoadedTables& tables, int position, std::string_view name) {
  if (r.charge != 0) {
    std::vector<GlycanSite>& sites = r.glycan_sites;
    auto site = std::lower_bound(sites.begin(), sites.end(), position,
                                 [](const GlycanSite& s, int p) { return s.position < p; });
    if (site != sites.end() && site->position == position) site->name.assign(name);
    else sites.insert(site, GlycanSite{position, std::string(name)});
    std::vector<GlycanName>& names = r.glycan_names;
    auto at = std::lower_bound(names.begin(), names.end(), name,
                               [](const GlycanName& g, std::string_view n) { return nameBefore(g.name, n); });
    if (at == names.end() || at->name != name) at = names.insert(at, GlycanName{std::string(name), 0, {}});
    ++at->sites;
  }
  if (!tables.chemistry.mod(name) && !ownRow(r.glycan_rows, name))
    rowFor(r.glycan_rows, name).formula = "G:" + std::to_string(position);
}

int glycanUnitTotal(const SpectrumRecord& r, const GlycoChemistry& gc, std::string_view code) {
  const int u = unitIndex(gc.units, code);
  return u < 0 || static_cast<size_t>(u) >= r.glycan_unit_totals.size() ? 0 : r.glycan_unit_totals[static_cast<size_t>(u)];
}

const std::string* modFormulaOf(const SpectrumRecord& r, const LoadedTables& tables, const std::string& name) {
  if (const GlycanRow* own = ownRow(r.glycan_rows, name)) return &own->formula;
  if (auto row = tables.mod_formulas.find(name); row != tables.mod_formulas.end()) return &row->second;
  return nullptr;
}

const Composition* modCompositionOf(const SpectrumRecord& r, const LoadedTables& tables,
                                    std::string_view name) {
  if (const GlycanRow* own = ownRow(r.glycan_rows, name)) return &own->composition;
  return tables.chemistry.mod(name);  // every loaded row, parsed at load
}

}  // namespace velmora
