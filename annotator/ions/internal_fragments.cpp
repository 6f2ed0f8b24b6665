#include "ions/internal_fragments.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

bool isBasic(char c) { return c == 'H' || c == 'K' || c == 'R'; }

void enterInternal(SpectrumRecord& r, int code, const std::string& name,
                   const Composition& formula, double mz) {
  r.internal_formula_table[name][1] = IonEntry{formula, mz};
  r.theo_ions.add(code, mz, name, 1);
}

}  // namespace

int addInternalFragments(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path) {
  const int code = path == IonPath::kPlain ? plain_code::kInternal : codeOf(ctx, "Int");
  const int length = r.length;
  // Tryptic peptides end in K or R; their short internal pieces near the C-terminus are
  // frequent enough to annotate.
  const bool tryptic = length > 0 && (r.sequence.back() == 'K' || r.sequence.back() == 'R');
  if (length < 4) return 1;
  const double s = r.charge_sign == '-' ? -1.0 : 1.0;
  const Composition& minus_co = compositionOf(ctx, "C-1O-1");
  const Composition& minus_water = compositionOf(ctx, "H-2O-1");
  const Composition charge_hydrogen = chargeHydrogens(ctx, r, 1);
  std::vector<const Composition*> residue(static_cast<size_t>(length));
  std::vector<double> residue_mass(static_cast<size_t>(length));
  for (int k = 0; k < length; ++k) {
    residue[static_cast<size_t>(k)] = &r.residue_text_by_pos[k];
    residue_mass[static_cast<size_t>(k)] = r.residue_mass_by_pos[k];
  }
  const std::string_view marked = r.marked_sequence;
  std::string name;

  // Never the first or the last residue: i = 1 .. L-3 and j = i+1 .. L-2 (0-based).
  for (int i = 1; i <= length - 3; ++i) {
    Composition formula = charge_hydrogen;
    double mass = s * ctx.hydrogen_mass;
    int basic = 0;
    for (int j = i; j <= length - 2; ++j) {
      formula += *residue[static_cast<size_t>(j)];
      mass += residue_mass[static_cast<size_t>(j)];
      if (isBasic(r.sequence[static_cast<size_t>(j)])) ++basic;
      if (j == i) continue;  // a piece has two residues at least

      // The admission rules first (cheap); a piece already entered is passed over, and only
      // a piece the tryptic rule admits records its distance to the C-terminus.
      const std::string_view piece =
          marked.substr(static_cast<size_t>(i), static_cast<size_t>(j - i + 1));
      const bool two = piece.size() == 2;
      const bool by_content = piece[0] == 'P' || r.sequence[static_cast<size_t>(j + 1)] == 'P' ||
                              (two && piece.find('E') != std::string_view::npos) ||
                              (two && basic > 1);
      const bool by_position = !by_content && tryptic && two && length - i <= 6;
      if (!by_content && !by_position) continue;
      name.assign(piece);
      if (!r.internal_seen.emplace(name, 1).second) continue;  // entered at an earlier place
      if (by_position) r.internal_frag_names[name] = length - i;

      enterInternal(r, code, name, formula, mass - r.electron_mass_signed);
      // Proline-led pieces also show as their a-type ion (less CO), pieces ending in S or T
      // as their water loss.
      if (name[0] == 'P')
        enterInternal(r, code, name + "-CO", formula + minus_co,
                      (mass - ctx.co_mass) - r.electron_mass_signed);
      if (name.back() == 'S' || name.back() == 'T')
        enterInternal(r, code, name + "-H2O", formula + minus_water,
                      (mass - ctx.water_mass) - r.electron_mass_signed);
    }
  }
  return 1;
}

}  // namespace velmora
