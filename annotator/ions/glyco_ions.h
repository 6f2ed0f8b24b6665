#pragma once
// The theoretical ions of a glycopeptide record in flat arrays. Every distinct ion name is one
// GlycoName, classified when it is made: its family, fragment number, glycan part and what it
// lost, and the names it is made from or gives. Its ions (one per charge, consecutive in
// GlycoIons::ions) carry the m/z and the ion-type code. Stems (the precursor, backbone and glycan
// ions) and label losses own a composition; the other losses are their parent's and a loss row.
// Name texts are written only where a label or an exact tie of m/z needs them. The arrays are
// reused from record to record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/composition.h"
#include "ions/ion_kind.h"
#include "ions/modification_sites.h"

namespace velmora {

struct AnnotatorContext;
struct Chemistry;
struct GlycoChemistry;
struct SpectrumRecord;

// The ion-type codes of the glycopeptide path, in matching order: three passes over the
// families (plain ions, then their first losses, then further losses), then the conditional
// fragments and the conditional losses.
namespace glyco_code {
inline constexpr int kPrecursor = 0, kY = 1, kOxonium = 2, kBackbone = 3, kPrimed = 4,
                     kImmonium = 5, kA = 6, kFamilies = 8, kFirstLoss = 10, kFurtherLoss = 100,
                     kConditionalFragment = 1000, kConditionalLoss = 2000;
// Dense slots of the codes: 0..7, 10..17, 100..107, 1000, 2000.
inline constexpr int kSlots = 3 * kFamilies + 2;
inline int slotOf(int code) {
  if (code < kFirstLoss) return code;
  if (code < kFurtherLoss) return kFamilies + code - kFirstLoss;
  if (code < kConditionalFragment) return 2 * kFamilies + code - kFurtherLoss;
  return code == kConditionalFragment ? 3 * kFamilies : 3 * kFamilies + 1;
}
inline int codeOfSlot(int slot) {
  if (slot < kFamilies) return slot;
  if (slot < 2 * kFamilies) return kFirstLoss + slot - kFamilies;
  if (slot < 3 * kFamilies) return kFurtherLoss + slot - 2 * kFamilies;
  return slot == 3 * kFamilies ? kConditionalFragment : kConditionalLoss;
}
}  // namespace glyco_code

// Variants of a stem.
enum : uint8_t {
  kBare = 0,
  kCrossRing = 1,   // b', y' and Y0 with C4H6NO left on
  kOneHexNAc = 2,   // b', y' with {G}
  kTwoHexNAc = 3,   // b', y' with {G2}
  kWithPart = 2,    // Y0 with a part of the glycan
  kOneWater = 1,    // oxonium less water
  kTwoWaters = 2,   // oxonium less two waters
  kRingLoss = 3,    // oxonium less ring fragment `row`
};

// A name's identity: its family and the loss it adds to its parent name (none for a stem). A
// stem's `row` is its ring-loss row.
struct GlycoName : IonIdentity {
  uint8_t variant = kBare;
  uint8_t flags = 0;     // NameFlag: the loss substrings of the whole name
  int16_t number = 0;    // fragment number
  uint16_t text_size = 0;
  bool seen = false;     // a Y or oxonium name matched with an intensity above the floor
  bool precursor_water = false, precursor_ammonia = false;  // "p-H2O", "p-NH3" in the name
  uint32_t part = 0;     // glycan sub-composition of a Y part or oxonium ion
  int32_t parent = -1;   // the name this one is made from
  int32_t water_loss = -1, ammonia_loss = -1;  // this name's "-H2O" and "-NH3" names
  uint32_t formula = 0;  // composition (stems and label losses: own; else the parent's)
  uint32_t text_at = 0;  // stem text in GlycoIons::texts (stems only)
  uint64_t mask = 0;     // the symbols its composition holds at any charge
  uint32_t first_ion = 0;
  uint32_t ion_count = 0;
};
// The loss walks copy names one by one: the fields packed without a gap.
static_assert(sizeof(GlycoName) == 56);

struct GlycoIon {
  double mz = 0.0;
  uint32_t name = 0;
  int16_t charge = 1;
  uint8_t slot = 0;
  uint32_t entry = 0;  // index in GlycoIons::ions
};

// A sub-composition of the record's glycan: its units and their formula.
struct GlycanPart {
  Composition formula;
  uint32_t text_at = 0;  // the text ("G2HF") in GlycoIons::texts
  uint16_t text_size = 0;
  bool small = false;     // fewer than three units: sheds water as a whole
  bool hexnac_only = false, sialic_only = false;  // "G", "S"
};

struct GlycoIons {
  ModificationSites mods;                // the record's items and tracked sites
  std::vector<GlycoName> names;
  std::vector<GlycoIon> ions;            // made order; a name's ions consecutive, ascending charge
  std::vector<Composition> formulas;     // without charge hydrogens (immonium, diagnostic: with)
  std::string texts;                     // stem and part texts
  std::vector<GlycanPart> parts;
  std::vector<GlycoIon> walk;            // by slot, then ascending m/z and name (orderWalk)
  std::vector<GlycoIon> kept;            // the ions orderWalk's filter let through, made order
  std::array<uint32_t, glyco_code::kSlots + 1> slot_begin{};
  std::vector<Composition> residue;      // by position: residue and its modifications
  std::vector<double> residue_mass;
  std::string name_scratch[2];
  const Chemistry* chemistry = nullptr;
  const GlycoChemistry* glyco = nullptr;
  int abs_charge = 0;
  int hydrogen = -1;
  bool negative = false;

  std::string_view text(uint32_t at, uint16_t size) const { return {texts.data() + at, size}; }
  std::string_view partText(uint32_t part) const {
    return text(parts[part].text_at, parts[part].text_size);
  }
  // The name as the labels write it.
  void appendName(std::string& out, uint32_t name) const;
  // The name's composition at charge z, charge hydrogens included.
  Composition formula(uint32_t name, int z) const;
  // The name's ion at charge z, or -1.
  int64_t ionAt(uint32_t name, int z) const;
  const GlycoIon* slotBegin(int slot) const { return walk.data() + slot_begin[static_cast<size_t>(slot)]; }
  const GlycoIon* slotEnd(int slot) const { return walk.data() + slot_begin[static_cast<size_t>(slot) + 1]; }
};

// Builds every ion of a glycopeptide record but the internal pieces. Sets the record's
// theoretical precursor m/z, which checkPrecursorMz then compares with the recorded one.
void buildGlycoIons(SpectrumRecord& r, const AnnotatorContext& ctx, GlycoIons& ions);
// Puts the ions (those `keep` marks by their index in GlycoIons::ions; all without it) in
// walking order: by slot, ascending m/z, then name; an ion entered twice (same m/z and name)
// is kept once, as entered last.
void orderWalk(GlycoIons& ions, const std::vector<uint8_t>* keep = nullptr);

// Units of a sub-composition text as counted by its text (so "S" is also found inside "Sg").
int countGlycanUnits(std::string_view composition);
// Whether a Y part keeps the N-glycan core: both core HexNAc or none, never one with more.
bool passesNGlycanCore(std::string_view composition);
// The name of the Y ion keeping a part: the Y name of its core run of HexNAc and hexose and the
// rest of its text ("G2H5F": "Y7F"), else "Y0+{part}".
void appendYIonName(std::string& out, const GlycoChemistry& gc, std::string_view composition);

}  // namespace velmora
