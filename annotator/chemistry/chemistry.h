#pragma once
// The loaded chemistry as compositions, parsed once when the dictionaries are read and const
// while records are annotated: residues, modifications, the plain neutral losses, the
// modification-specific losses and the immonium and side-chain ions.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chemistry/composition.h"

namespace velmora {

struct LoadedTables;

// A loss (or gain) with its label, as the generators add it to a parent ion.
// Substrings of an ion name's losses that the acceptance rules and the observed-ion register
// read, classified once: of a loss row's text when the tables are loaded.
enum NameFlag : uint8_t {
  kWaterText = 1,             // "-H2O"
  kAmmoniaText = 2,           // "-NH3"
  kTwoWaterText = 4,          // "-2H2O"
  kTwoAmmoniaText = 8,        // "-2NH3"
  kWaterAmmoniaText = 16,     // "-H2O-NH3"
  kWaterCoText = 32,          // "-H2O+CO"
  kLeadingWaterText = 64,     // begins with "-H2O"
  kLeadingAmmoniaText = 128,  // begins with "-NH3"
};
uint8_t nameFlags(std::string_view text);

struct LossRow {
  Composition formula;
  double mass = 0.0;
  std::string label;
  std::vector<int> removes;  // symbol ids of the negative counts
  // nameFlags of the loss as a name writes it: the label of a loss table's row; "-" and the
  // label for a modification's own loss taken once, "-2" and the label for one taken more often.
  uint8_t flags = 0;
  uint8_t repeated_flags = 0;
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
