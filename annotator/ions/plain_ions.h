#pragma once
// The theoretical ions of a plain peptide record in flat arrays: one fragment (name stem and
// neutral composition) per b, a and y number, the precursor, every immonium ion and internal
// piece; per ion-type code the ions that are made of them, in entry order until sorted by m/z
// and name. The arrays are reused from record to record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/chemistry.h"
#include "chemistry/composition.h"
#include "ions/ion_kind.h"
#include "ions/modification_sites.h"
#include "ions/walk_order.h"

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

struct Fragment {
  IonFamily family = IonFamily::kPrecursor;
  int16_t number = 0;       // b, a and y fragment number
  uint32_t name_at = 0;     // the name stem in PlainIons::names
  uint16_t name_size = 0;
  Composition formula;      // without charge hydrogens (immonium and internal ions: with)
  double mass = 0.0;        // of a b, a, y or precursor fragment; else unused
  int32_t y_number = 0;     // internal piece admitted by position: the y ion it may be instead
};

// A candidate internal piece: residues i .. j (0-based), admitted by its position near the
// C-terminus rather than by its content.
struct InternalPiece {
  int i, j;
  bool by_position;
};

// A candidate internal piece's name in short: its length and first eight letters.
struct PieceKey {
  uint64_t head;
  uint32_t size;
  uint32_t piece;
};

struct PlainIons {
  ModificationSites mods;
  std::vector<Fragment> fragments;
  std::string names;  // every fragment's name stem
  std::array<std::vector<TheoreticalIon>, static_cast<size_t>(PlainCode::kCount)> codes;
  std::vector<uint32_t> parents;        // b, p and y fragments in name order
  std::vector<uint64_t> parent_keys;    // scratch of their sorting
  std::vector<int> max_charge;          // by fragment: its highest charge
  std::vector<double> loss_by_charge;   // scratch of the loss ions
  std::vector<double> parent_mz;        // by parent (in `parents` order) and charge
  std::vector<char> parent_non_negative;
  int parent_stride = 1;                // charges a parent's row of parent_mz holds
  std::vector<InternalPiece> pieces;    // scratch of the internal pieces
  std::vector<PieceKey> piece_keys;     // scratch of their names' first places
  std::vector<char> first_piece;
  std::string name_scratch[2];          // names compared while sorting
  std::vector<MatchRun> match_runs;               // scratch of orderMatches
  std::vector<Composition> residue;     // by position: residue and its modifications
  std::vector<double> residue_mass;
  double theo_precursor_mz = 0.0;
  const Chemistry* chemistry = nullptr;
  int record_charge = 0;
  int abs_charge = 0;
  bool negative = false;

  // Empties the arrays for the next record (their storage is kept).
  void reset(const Chemistry& loaded) {
    fragments.clear();
    names.clear();
    for (auto& c : codes) c.clear();
    chemistry = &loaded;
  }
  std::vector<TheoreticalIon>& code(PlainCode c) { return codes[static_cast<size_t>(c)]; }
  const std::vector<TheoreticalIon>& code(PlainCode c) const {
    return codes[static_cast<size_t>(c)];
  }
  std::string_view stem(const Fragment& f) const { return {names.data() + f.name_at, f.name_size}; }
  // The ion's name as the labels write it.
  void appendName(std::string& out, const IonKind& kind) const;
  // The NameFlag substrings of the losses in the ion's name, from the rows' flags.
  uint8_t lossFlags(const IonKind& kind) const;
  // The ion's formula at charge z, charge hydrogens included.
  Composition formula(const IonKind& kind, int z) const;
};

// Builds every plain-path ion of the record except the internal pieces: precursor, b, a, y,
// immonium, single and double losses and modification losses. Sets the record's theoretical
// precursor m/z, which checkPrecursorMz then compares with the recorded one.
void buildPlainIons(SpectrumRecord& r, const AnnotatorContext& ctx, PlainIons& ions);
// The internal pieces (code kInternal).
void addPlainInternalFragments(const SpectrumRecord& r, const AnnotatorContext& ctx, PlainIons& ions);
// The order of two ions' names (their texts compared, written into the ions' scratch).
int compareNames(PlainIons& ions, const IonKind& a, const IonKind& b);

}  // namespace velmora
