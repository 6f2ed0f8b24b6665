#pragma once
// The loaded chemistry as compositions, parsed once when the dictionaries are read and const
// while records are annotated: residues, modifications, the plain neutral losses, the
// modification-specific losses and the immonium and side-chain ions.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chemistry/composition.h"

namespace velmora {

struct LoadedTables;

// A loss (or gain) with its label, as the generators add it to a parent ion.
struct LossRow {
  Composition formula;
  double mass = 0.0;
  std::string label;
  std::vector<int> removes;  // symbol ids of the negative counts
};

// How often a modification's own loss may be taken from a parent ion.
enum class ModLossRule { kOnce, kEverySite, kEverySiteAndWater, kLabelGroup };

// The losses of one tracked modification (in the order of its key).
struct ModLossKey {
  std::string key;
  ModLossRule rule = ModLossRule::kOnce;
  std::vector<LossRow> rows;  // in the order of their loss formula texts
};

// An immonium or side-chain ion: its name after "I" and the residue, and its formula, which
// holds the charge-carrying hydrogen.
struct SideChainIon {
  std::string variant;
  Composition formula;
  double mass = 0.0;
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Chemistry {
  std::array<bool, 256> has_residue{};
  std::array<Composition, 256> residue{};
  std::unordered_map<std::string, Composition, StringHash, std::equal_to<>> mods;
  Composition water, minus_co, minus_water;
  double water_mass = 0.0;
  int hydrogen = -1;  // symbol id of H
  std::vector<LossRow> single_losses;  // in label order
  std::vector<LossRow> double_losses;  // in label order
  std::vector<ModLossKey> mod_losses;  // in key order
  std::array<std::vector<SideChainIon>, 256> side_chains;  // by residue, in variant order
  SideChainIon carbamidomethyl_cysteine;  // "ICCAM"
  SideChainIon oxidised_methionine;       // "IMC"
  bool has_cam_ion = false, has_oxidised_met_ion = false;

  const Composition* mod(std::string_view name) const {
    auto it = mods.find(name);
    return it == mods.end() ? nullptr : &it->second;
  }
};

// Parses every table of the context (after the dictionaries are loaded).
void buildChemistry(LoadedTables& tables, Chemistry& chemistry);

}  // namespace velmora
