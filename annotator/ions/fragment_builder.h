#pragma once
// The steps both ion builders take for every record, whatever they then make of the ions: the
// residues' compositions and masses, the walk of the b, a and y fragments with the charges their
// basic residues allow, the precursor, the immonium and side-chain ions, the choice of the
// modification losses by the record's tracked sites, a fragment's m/z, and the test whether a
// parent less a loss holds a negative count. Both read the record's modifications from one
// ModificationSites. The plain path enters the ions as typed kinds, the glycopeptide path as
// names, and adds its own families on top.
//
// A builder derives from FragmentBuilder<Builder> and provides
//   const Composition* modComposition(std::string_view name)  a modification's atoms (or null)
//   uint32_t fragment(IonFamily, std::string_view name, int number, const Composition&, double mass)
//   void ion(uint32_t fragment, IonFamily, double mz, int charge)
//   void repeatedLosses(uint8_t key, int repeat_max, bool and_water), labelLosses(uint8_t key)
// called inline on every fragment, ion and tracked modification.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/chemistry.h"
#include "chemistry/composition.h"
#include "chemistry/loaded_tables.h"
#include "ions/ion_kind.h"
#include "ions/modification_sites.h"
#include "library/spectrum_record.h"

namespace velmora {

// Whether base + times x delta, with h charge hydrogens added on symbol `hydrogen` (none when
// that is negative), holds a negative count. Only the hydrogen count changes with the charge,
// so the rest is summed once per parent and loss.
class SumSign {
 public:
  SumSign(const Composition& base, const Composition& delta, int times, int hydrogen) : held_(hydrogen >= 0) {
    // Only a symbol present in either has a count other than 0.
    for (uint64_t m = base.present_mask | delta.present_mask; m != 0; m &= m - 1) {
      const int i = std::countr_zero(m);
      const int64_t n = static_cast<int64_t>(base.counts[i]) + static_cast<int64_t>(delta.counts[i]) * times;
      if (i != hydrogen && n < 0) other_negative_ = true;
    }
    if (held_) hydrogenFrom(base, delta, times, hydrogen);
  }
  // The same for a base known to hold no negative count: only the atoms the loss removes can go
  // below zero, so only those are read.
  static SumSign ofNonNegative(const Composition& base, const LossRow& loss, int times, int hydrogen) {
    SumSign s;
    s.held_ = hydrogen >= 0;
    for (int i : loss.removes)
      if (i != hydrogen &&
          static_cast<int64_t>(base.counts[i]) + static_cast<int64_t>(loss.formula.counts[i]) * times < 0)
        s.other_negative_ = true;
    if (s.held_) s.hydrogenFrom(base, loss.formula, times, hydrogen);
    return s;
  }
  bool negativeWith(int h) const { return other_negative_ || (held_ && hydrogen_ + h < 0); }

 private:
  SumSign() = default;
  // Counts above a composition's width are zero, so the hydrogen count is read wherever it lies.
  void hydrogenFrom(const Composition& base, const Composition& delta, int times, int hydrogen) {
    hydrogen_ = static_cast<int64_t>(base.counts[hydrogen]) + static_cast<int64_t>(delta.counts[hydrogen]) * times;
  }
  bool other_negative_ = false;
  bool held_ = false;  // the charge hydrogens have a symbol
  int64_t hydrogen_ = 0;
};

// The test of parent + times x loss: the fast one when the parent holds no negative count.
inline SumSign lossSign(const Composition& parent, bool parent_non_negative, const LossRow& loss, int times,
                        int hydrogen) {
  return parent_non_negative ? SumSign::ofNonNegative(parent, loss, times, hydrogen)
                             : SumSign(parent, loss.formula, times, hydrogen);
}

// The record-wide part of the builders: what every step reads, and the steps that need no
// builder of their own.
struct FragmentSteps {
  SpectrumRecord& r;
  const LoadedTables& tables;
  const Chemistry& chem;
  const ModificationSites& mods;
  bool negative;  // a negative record: its ions lose protons instead of gaining them
  double sign;    // -1 or 1

  FragmentSteps(SpectrumRecord& record, const LoadedTables& t, const ModificationSites& m)
      : r(record), tables(t), chem(t.chemistry), mods(m), negative(record.charge_sign == '-'),
        sign(negative ? -1.0 : 1.0) {}

  // Charge hydrogens of an ion at charge z: +z, or -z on a negative record.
  int chargeH(int z) const { return negative ? -z : z; }
  // The m/z of a fragment of neutral mass m at charge z.
  double fragmentMz(double m, int z) const {
    return ((sign * z * tables.table_hydrogen_mass + m) - z * r.electron_mass_signed) / z;
  }
  // Every residue's own composition by position (an unknown letter: empty).
  void baseResidues(std::vector<Composition>& residue) const;
  // The neutral peptide: every residue and water.
  Composition neutralPeptide(const std::vector<Composition>& residue) const;
};

inline bool isBasicResidue(char c) { return c == 'H' || c == 'K' || c == 'R'; }

template <class Builder>
struct FragmentBuilder : FragmentSteps {
  using FragmentSteps::FragmentSteps;

  Builder& self() { return static_cast<Builder&>(*this); }

  // By position: the residue with its modifications (an unknown name adds nothing), and its
  // mass.
  void residues(std::vector<Composition>& residue, std::vector<double>& mass) {
    baseResidues(residue);
    for (const ModificationItem& item : mods.items)
      if (const Composition* m = self().modComposition(item.name)) residue[static_cast<size_t>(item.position)] += *m;
    mass.resize(residue.size());
    for (size_t i = 0; i < residue.size(); ++i) mass[i] = compositionMass(residue[i], tables.symbols);
  }

  // The b and a fragments 1 .. length-1, then the y fragments; each at charge 1 always, at
  // z >= 2 while z <= 1 + the basic residues it holds.
  void backbone(const std::vector<Composition>& residue) {
    if (r.abs_charge < 1) return;
    const int length = r.length;
    Composition prefix;
    int cb = 1;
    for (int i = 1; i <= length; ++i) {
      prefix += residue[static_cast<size_t>(i - 1)];
      if (i == length) break;
      if (isBasicResidue(r.sequence[static_cast<size_t>(i - 1)])) ++cb;
      series(IonFamily::kB, 'b', i, prefix, cb);
      series(IonFamily::kA, 'a', i, prefix + chem.minus_co, cb);
    }
    Composition suffix;
    int cy = 1;
    for (int i = length; i >= 1; --i) {
      suffix += residue[static_cast<size_t>(i - 1)];
      if (i == 1) break;
      if (isBasicResidue(r.sequence[static_cast<size_t>(i - 1)])) ++cy;
      series(IonFamily::kY, 'y', length - i + 1, suffix + chem.water, cy);
    }
  }

  // The precursor at every charge; sets the record's theoretical precursor m/z.
  void precursor(const std::vector<Composition>& residue) {
    const Composition neutral = neutralPeptide(residue);
    const double m = compositionMass(neutral, tables.symbols);
    const uint32_t f = self().fragment(IonFamily::kPrecursor, "p", 0, neutral, m);
    for (int z = 1; z <= r.abs_charge; ++z) self().ion(f, IonFamily::kPrecursor, fragmentMz(m, z), z);
    r.theo_precursor_mz = r.abs_charge == 0 ? 0.0 : fragmentMz(m, r.abs_charge);
  }

  // Singly charged immonium and side-chain ions: those of carbamidomethylated cysteine and of
  // oxidised methionine once, at the first such residue, and each letter's ions at its first
  // place.
  void immonium() {
    std::array<bool, 256> done{};
    bool cam_done = false, oxidised_done = false;
    for (int i = 1; i <= r.length; ++i) {
      const char letter = r.sequence[static_cast<size_t>(i - 1)];
      if (letter == 'C' && !cam_done && mods.carbamidomethyl[static_cast<size_t>(i)]) {
        if (chem.has_cam_ion) singlyCharged("ICCAM", chem.carbamidomethyl_cysteine);
        cam_done = true;
      }
      if (letter == 'M' && !oxidised_done && mods.oxidised_met[static_cast<size_t>(i)]) {
        if (chem.has_oxidised_met_ion) singlyCharged("IMC", chem.oxidised_methionine);
        oxidised_done = true;
      }
      bool& seen = done[static_cast<unsigned char>(letter)];
      if (seen) continue;
      seen = true;
      for (const SideChainIon& ion : chem.side_chains[static_cast<unsigned char>(letter)]) {
        name_.assign(1, 'I');
        name_ += letter;
        name_ += ion.variant;
        singlyCharged(name_, ion);
      }
    }
  }

  // The losses of every tracked modification the record carries, by its key's rule: the group
  // lost once, or up to once per site (and then also with a water), or one label group.
  void modLosses() {
    for (uint8_t k = 0; k < chem.mod_losses.size(); ++k) {
      const ModLossKey& key = chem.mod_losses[k];
      const int sites = mods.siteCount(key.key);
      if (sites == 0) continue;
      if (key.rule == ModLossRule::kLabelGroup)
        self().labelLosses(k);
      else
        self().repeatedLosses(k, key.rule == ModLossRule::kOnce ? 1 : sites,
                              key.rule == ModLossRule::kEverySiteAndWater);
    }
  }

 private:
  void series(IonFamily family, char letter, int number, const Composition& formula, int basic_limit) {
    char name[16];
    name[0] = letter;
    const char* end = std::to_chars(name + 1, name + sizeof name, number).ptr;
    const double m = compositionMass(formula, tables.symbols);
    const uint32_t f =
        self().fragment(family, std::string_view(name, static_cast<size_t>(end - name)), number, formula, m);
    const int top = std::min(r.abs_charge, basic_limit);
    for (int z = 1; z <= top; ++z) self().ion(f, family, fragmentMz(m, z), z);
  }
  void singlyCharged(std::string_view name, const SideChainIon& ion) {
    const uint32_t f = self().fragment(IonFamily::kImmonium, name, 0, ion.formula, ion.mass);
    self().ion(f, IonFamily::kImmonium, ion.mass - r.electron_mass_signed, 1);
  }
  std::string name_;
};

}  // namespace velmora
