#include "ions/internal_fragments.h"

#include <string>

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
  std::string name;

  // Never the first or the last residue: i = 1 .. L-3 and j = i+1 .. L-2 (0-based).
  for (int i = 1; i <= length - 3; ++i) {
    Composition formula = charge_hydrogen;
    formula += r.residue_text_by_pos[i];
    double mass = s * ctx.hydrogen_mass + r.residue_mass_by_pos[i];
    int basic = isBasic(r.sequence[static_cast<size_t>(i)]) ? 1 : 0;
    name.assign(1, r.marked_sequence[static_cast<size_t>(i)]);
    for (int j = i + 1; j <= length - 2; ++j) {
      formula += r.residue_text_by_pos[j];
      mass += r.residue_mass_by_pos[j];
      if (isBasic(r.sequence[static_cast<size_t>(j)])) ++basic;
      name += r.marked_sequence[static_cast<size_t>(j)];
      if (r.internal_seen.count(name)) continue;

      const bool two = name.size() == 2;
      bool admitted = name[0] == 'P' || r.sequence[static_cast<size_t>(j + 1)] == 'P' ||
                      (two && name.find('E') != std::string::npos) || (two && basic > 1);
      if (!admitted && tryptic && two && length - i <= 6) {
        admitted = true;
        r.internal_frag_names[name] = length - i;
      }
      if (!admitted) continue;

      r.internal_seen[name] = 1;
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
