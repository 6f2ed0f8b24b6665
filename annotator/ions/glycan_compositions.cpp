#include "ions/glycan_compositions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "chemistry/formula.h"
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

std::string glycanText(const std::string& name) {
  return name.size() > 2 ? name.substr(2, kMaxGlycanText) : std::string();
}

// A glycan cannot carry a negative number of units.
void refuseNegativeCount(const SpectrumRecord& r, Diagnostics& ctx, const std::string& name) {
  ctx.message_builder << "! line " << recordLine(r) << ": glycan " << name << " on "
                      << r.sequence << "/" << r.charge << " has a negative unit count.\n";
  logFailure(ctx, "");
}

// Number of non-empty sub-compositions of the record's glycan units, capped just above the
// limit.
long long subcompositionCount(const SpectrumRecord& r, const LoadedTables& tables) {
  long long product = 1;
  for (const auto& [index, code] : tables.glycan_codes) {
    (void)index;
    auto t = r.glycan_unit_totals.find(code);
    if (t == r.glycan_unit_totals.end() || t->second <= 0) continue;
    product *= static_cast<long long>(t->second) + 1;
    if (product > kMaxSubcompositions + 1) return kMaxSubcompositions + 1;
  }
  return product - 1;
}

// Refuses a record whose glycans have too many sub-compositions; false after the report.
bool withinSubcompositionLimit(const SpectrumRecord& r, const LoadedTables& tables,
                               Diagnostics& ctx) {
  const long long count = subcompositionCount(r, tables);
  const long long charges = std::max(1, r.abs_charge);
  if (count <= kMaxSubcompositions && count * charges <= kMaxSubcompositionCharges) return true;
  std::string names;
  for (const auto& [name, sites] : r.glycan_name_count) {
    (void)sites;
    if (!names.empty()) names += " and ";
    names += name;
  }
  ctx.message_builder << "! line " << recordLine(r) << ": "
                      << (r.glycan_name_count.size() > 1 ? "glycans " : "glycan ") << names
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
// count written.
std::string glycanFormulaText(const std::map<std::string, long long>& units,
                              const LoadedTables& tables) {
  std::map<std::string, long long> counts;
  for (const auto& [code, count] : units) {
    if (count <= 0) continue;
    auto row = tables.glycan_unit_formulas.find(code);
    if (row == tables.glycan_unit_formulas.end()) continue;
    for (const auto& [symbol, n] : formulaCounts(row->second))
      counts[symbol] += n * count;
  }
  std::string text;
  for (const auto& [symbol, n] : counts) {
    text += symbol;
    text += std::to_string(n);
  }
  return text;
}

// Site form of a composition: unit codes in byte order, each with its count.
std::string siteFormText(const std::map<std::string, int32_t>& units) {
  std::string text;
  for (const auto& [code, count] : units) {
    text += code;
    text += std::to_string(count);
  }
  return text;
}

int hexnacCount(const std::string& site_text) {
  const size_t g = site_text.find('G');
  if (g == std::string::npos) return 0;
  return static_cast<int>(std::min<long long>(leadingInt(std::string_view(site_text).substr(g + 1)), 2));
}

int numberComposition(SpectrumRecord& r, const std::string& text) {
  auto [it, added] = r.glycan_composition_index.try_emplace(text, 0);
  if (added) it->second = ++r.glycan_composition_count;
  return it->second;
}

// Units carried by residues 1..k and by the last m residues, and the numbered compositions.
void deriveSiteCompositions(SpectrumRecord& r) {
  const int length = r.length;
  for (int k = 1; k <= length; ++k) {
    r.prefix_composition_index[k] = 0;
    r.prefix_hexnac_count[k] = 0;
    r.suffix_hexnac_count[k] = 0;
  }
  for (const auto& [code, sites] : r.glycan_unit_sites) {
    if (sites.size() <= 1) continue;  // only the placeholder entry: the unit is not carried
    auto& prefix = r.glycan_units_in_prefix[code];
    auto& suffix = r.glycan_units_in_suffix[code];
    for (int k = 1; k <= length; ++k) prefix[k] = suffix[k] = 0;
    for (const auto& [p, count] : sites) {
      if (p == -1) continue;
      for (int k = p + 1; k <= length; ++k) prefix[k] += count;
      for (int m = length - p; m <= length; ++m) suffix[m] += count;
    }
    for (int k = 1; k <= length; ++k) {
      if (prefix[k] > 0) r.prefix_glycan_units[k][code] = prefix[k];
      if (suffix[k] > 0) r.suffix_glycan_units[k][code] = suffix[k];
    }
  }
  for (const auto& [k, units] : r.prefix_glycan_units) {
    const std::string text = siteFormText(units);
    r.prefix_hexnac_count[k] = hexnacCount(text);
    r.prefix_composition_index[k] = numberComposition(r, text);
  }
  for (const auto& [m, units] : r.suffix_glycan_units) {
    const std::string text = siteFormText(units);
    r.suffix_hexnac_count[m] = hexnacCount(text);
    numberComposition(r, text);
  }
  r.whole_glycan_index = r.prefix_composition_index[length];
}

}  // namespace

void deriveGlycanCompositions(SpectrumRecord& r, const LoadedTables& tables, Diagnostics& ctx) {
  // Unit counts of every glycan, added up over the record's sites.
  std::map<int, std::map<std::string, long long>> units_by_pos;
  for (const auto& [p, name] : r.glycan_name_by_pos) {
    auto& units = units_by_pos[p];
    tokeniseFormula(glycanText(name),
                    [&](std::string_view code, int count) { units[std::string(code)] += count; });
    for (const auto& [code, count] : units) {
      if (count < 0) {
        refuseNegativeCount(r, ctx, name);
        return;
      }
      int32_t& total = r.glycan_unit_totals[code];
      total = static_cast<int32_t>(std::min<long long>(total + count, INT_MAX));
      r.glycan_unit_sites[code][p] = static_cast<int32_t>(std::min<long long>(count, INT_MAX));
    }
  }
  if (!withinSubcompositionLimit(r, tables, ctx)) return;
  for (const auto& [p, name] : r.glycan_name_by_pos)
    r.glycan_rows[name].formula = glycanFormulaText(units_by_pos[p], tables);

  // A glycan row still holding its placeholder was never given a formula. The rows as the
  // record reads them, in name order: the loaded ones, the record's own in their place.
  auto tell = [&](const std::string& name, const std::string& formula) {
    if (formula.rfind("G:", 0) != 0) return;
    ctx.console_text += name;
    ctx.console_text += "has G: ";
    ctx.console_text += formula;
    ctx.console_text += '\n';
  };
  auto own = r.glycan_rows.begin();
  for (const auto& [name, formula] : tables.mod_formulas) {
    for (; own != r.glycan_rows.end() && own->first < name; ++own) tell(own->first, own->second.formula);
    if (own != r.glycan_rows.end() && own->first == name) {
      tell(own->first, own->second.formula);
      ++own;
    } else {
      tell(name, formula);
    }
  }
  for (; own != r.glycan_rows.end(); ++own) tell(own->first, own->second.formula);

  for (auto& [name, row] : r.glycan_rows) row.composition = parseKnownFormula(row.formula, tables.symbols);
  for (const auto& [name, sites] : r.glycan_name_count) {
    (void)sites;
    Composition negated;
    if (const Composition* c = modCompositionOf(r, tables, name)) negated.addScaled(*c, -1);
    r.negated_glycan_formulas[name] = negated;
  }

  if (r.glycan_name_by_pos.empty()) {
    r.whole_glycan_index = 0;
    return;
  }
  deriveSiteCompositions(r);
}

const std::string* modFormulaOf(const SpectrumRecord& r, const LoadedTables& tables, const std::string& name) {
  if (auto own = r.glycan_rows.find(name); own != r.glycan_rows.end()) return &own->second.formula;
  if (auto row = tables.mod_formulas.find(name); row != tables.mod_formulas.end()) return &row->second;
  return nullptr;
}

const Composition* modCompositionOf(const SpectrumRecord& r, const LoadedTables& tables,
                                    std::string_view name) {
  if (auto own = r.glycan_rows.find(name); own != r.glycan_rows.end()) return &own->second.composition;
  return tables.chemistry.mod(name);  // every loaded row, parsed at load
}

}  // namespace velmora
