/*
 * Turns the text dictionaries of LoadedTables into the parsed Chemistry. buildChemistry goes
 * through the tables, has compositionOf parse the formulas and weighs the losses and side-chain
 * ions against the symbol registry, which must therefore be built beforehand. The helpers make
 * loss rows with their flags, put them in label order and fetch single side-chain ions by name.
 */
#include "chemistry/chemistry.h"

#include <algorithm>

#include "chemistry/loaded_tables.h"

namespace velmora {

// These are substring searches, so several flags can be set at once: "-H2O-NH3" sets water,
// ammonia, water-ammonia and leading water, 1 + 2 + 16 + 64 = 83. "-2H2O" does not contain "-H2O"
// and sets kTwoWaterText alone.
uint8_t nameFlags(std::string_view text) {
  auto has = [&](std::string_view what) { return text.find(what) != std::string_view::npos; };
  uint8_t flags = 0;
  if (has("-H2O")) flags |= kWaterText;
  if (has("-NH3")) flags |= kAmmoniaText;
  if (has("-2H2O")) flags |= kTwoWaterText;
  if (has("-2NH3")) flags |= kTwoAmmoniaText;
  if (has("-H2O-NH3")) flags |= kWaterAmmoniaText;
  if (has("-H2O+CO")) flags |= kWaterCoText;
  if (text.rfind("-H2O", 0) == 0) flags |= kLeadingWaterText;
  if (text.rfind("-NH3", 0) == 0) flags |= kLeadingAmmoniaText;
  return flags;
}

namespace {

LossRow lossRow(LoadedTables& ctx, const std::string& formula, const std::string& label) {
  LossRow row;
  row.formula = compositionOf(ctx, formula);
  row.mass = compositionMass(row.formula, ctx.symbols);
  row.label = label;
  row.flags = nameFlags(label);
  // Tests the net count: in "COH-2O-1" O comes to 0, so H alone is listed.
  for (int id = 0; id < row.formula.width; ++id)
    if (row.formula.counts[id] < 0) row.removes.push_back(id);
  return row;
}

// The rows of a loss table (formula text -> label), in label order.
std::vector<LossRow> byLabel(LoadedTables& ctx, const std::map<std::string, std::string>& t) {
  std::vector<LossRow> rows;
  for (const auto& [formula, label] : t) rows.push_back(lossRow(ctx, formula, label));
  // The map gives formula order; sorting turns the built-in double losses into "-2H2O", "-2NH3",
  // "-H2O+CO", "-H2O-NH3". Rows with equal labels keep their formula order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LossRow& a, const LossRow& b) { return a.label < b.label; });
  return rows;
}

ModLossRule ruleOf(const std::string& key) {
  if (key == "Phospho" || key == "Sulfo") return ModLossRule::kEverySite;
  if (key == "MO") return ModLossRule::kEverySiteAndWater;
  if (key == "iTRAQ" || key == "TMT") return ModLossRule::kLabelGroup;
  return ModLossRule::kOnce;  // CAM, Hex
}

// Returns false and leaves ion untouched when the key or the variant is missing.
bool sideChain(LoadedTables& ctx, const char* key, const char* variant, SideChainIon& ion) {
  auto row = ctx.side_chain_formulas.find(key);
  if (row == ctx.side_chain_formulas.end()) return false;
  auto formula = row->second.find(variant);
  if (formula == row->second.end()) return false;
  ion.variant = variant;
  ion.formula = compositionOf(ctx, formula->second);
  ion.mass = compositionMass(ion.formula, ctx.symbols);
  return true;
}

}  // namespace

// Expects an empty Chemistry: mod_losses and side_chains are appended to, so a second call on the
// same object would double their rows.
void buildChemistry(LoadedTables& ctx, Chemistry& c) {
  for (const auto& [letter, formula] : ctx.residue_formulas) {
    if (letter.size() != 1) continue;
    // char may be signed; the cast keeps the index within 0 to 255.
    const auto k = static_cast<unsigned char>(letter[0]);
    c.has_residue[k] = true;
    c.residue[k] = compositionOf(ctx, formula);
  }
  for (const auto& [name, formula] : ctx.mod_formulas) c.mods.emplace(name, compositionOf(ctx, formula));
  c.water = compositionOf(ctx, "H2O");
  c.minus_co = compositionOf(ctx, "C-1O-1");
  c.minus_water = compositionOf(ctx, "H-2O-1");
  c.water_mass = compositionMass(c.water, ctx.symbols);
  c.hydrogen = ctx.hydrogen_symbol;
  c.single_losses = byLabel(ctx, ctx.single_loss_labels);
  c.double_losses = byLabel(ctx, ctx.double_loss_labels);
  for (const auto& [key, rows] : ctx.loss_labels_by_key) {
    ModLossKey k{key, ruleOf(key), {}};
    for (const auto& [formula, label] : rows) {
      LossRow row = lossRow(ctx, formula, label);
      row.flags = nameFlags("-" + label);
      row.repeated_flags = nameFlags("-2" + label);
      k.rows.push_back(std::move(row));
    }
    c.mod_losses.push_back(std::move(k));
  }
  for (const auto& [letter, variants] : ctx.side_chain_formulas) {
    if (letter.size() != 1) continue;
    auto& ions = c.side_chains[static_cast<unsigned char>(letter[0])];
    for (const auto& [variant, formula] : variants) {
      SideChainIon ion{variant, compositionOf(ctx, formula), 0.0};
      ion.mass = compositionMass(ion.formula, ctx.symbols);
      ions.push_back(std::move(ion));
    }
  }
  c.has_cam_ion = sideChain(ctx, "CAM", "CAM", c.carbamidomethyl_cysteine);
  c.has_oxidised_met_ion = sideChain(ctx, "MO", "C", c.oxidised_methionine);
}

}  // namespace velmora
