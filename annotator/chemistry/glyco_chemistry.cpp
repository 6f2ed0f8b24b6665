/*
 * Turns the glycan, oxonium, diagnostic and loss tables of the loaded dictionaries into rows of
 * compositions, masses and flags. compositionOf can add symbols to the registry, so each mass is
 * taken after its formula is parsed. The symbol registry and the loss rows of ctx.chemistry have
 * to be filled beforehand, and rows are appended, so g should start empty.
 */
#include "chemistry/glyco_chemistry.h"

#include "chemistry/formula.h"
#include "chemistry/loaded_tables.h"

namespace velmora {

namespace {

std::vector<NamedComposition> ringLosses(LoadedTables& ctx,
                                         const std::map<std::string, std::string>& table) {
  std::vector<NamedComposition> rows;
  for (const auto& [label, formula] : table) {
    NamedComposition row{label, compositionOf(ctx, formula), 0.0, nameFlags("-" + label)};
    row.mass = compositionMass(row.formula, ctx.symbols);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

void buildGlycoChemistry(LoadedTables& ctx, GlycoChemistry& g) {
  for (const auto& [index, code] : ctx.glycan_codes) {
    (void)index;
    auto row = ctx.glycan_unit_formulas.find(code);
    const bool known = row != ctx.glycan_unit_formulas.end();
    // A code without a formula still gets a unit, so positions in units keep following the order
    // of glycan_codes.
    GlycanUnit& unit = g.units.emplace_back();
    unit.code = code;
    unit.formula = compositionOf(ctx, known ? row->second : std::string());
    if (known)
      for (const auto& [symbol, n] : formulaCounts(row->second)) unit.symbols.emplace_back(symbol, n);
  }
  for (const auto& [name, formula] : ctx.mod_formulas)
    if (formula.rfind("G:", 0) == 0) g.placeholder_rows.emplace_back(name, formula);
  g.cross_ring = compositionOf(ctx, "C4H6NO");
  g.hexnac_ring_losses = ringLosses(ctx, ctx.oxonium_formulas);
  g.sialic_ring_losses = ringLosses(ctx, ctx.oxonium_formulas_2);
  for (const auto& [formula, one] : ctx.glyco_formula_set) {
    (void)one;
    NamedComposition ion{formula, compositionOf(ctx, formula), 0.0, 0};
    ion.mass = compositionMass(ion.formula, ctx.symbols);
    g.diagnostic_ions.push_back(std::move(ion));
  }
  for (const auto& [composition, label] : ctx.y_ion_labels) g.y_labels.emplace_back(composition, label);
  const Chemistry& chem = ctx.chemistry;
  // Flags are pushed for every row, so single_flags shares its index with single_losses; the two
  // row numbers stay -1 when no label matches.
  for (size_t row = 0; row < chem.single_losses.size(); ++row) {
    const std::string& label = chem.single_losses[row].label;
    g.single_flags.push_back(nameFlags(label));
    if (label == "-H2O") g.single_water = static_cast<int>(row);
    if (label == "-NH3") g.single_ammonia = static_cast<int>(row);
  }
  for (const LossRow& row : chem.double_losses) {
    g.double_flags.push_back(nameFlags(row.label));
    // The row is marked false rather than left out, which keeps the index aligned with
    // double_losses.
    g.double_made.push_back(row.label != "-2NH3");
  }
}

}  // namespace velmora
