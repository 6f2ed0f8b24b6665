/*
 * Walks the peptide once from each end, growing a running composition by one residue per step.
 * Each prefix gives a b ion and, less CO, an a ion; each suffix plus water gives a y ion.
 * enterAtCharges then records every ion at its allowed charges, in both the formula table and the
 * theoretical ion list.
 */
#include "ions/backbone_series.h"

namespace velmora {

namespace {

bool isBasic(char c) { return c == 'H' || c == 'K' || c == 'R'; }

// Charge z is made for z = 1 always, and for z >= 2 while z <= 1 + basic residues.
void enterAtCharges(SpectrumRecord& r, AnnotatorContext& ctx, int code, char series, int number,
                    const Composition& fragment, int basic_limit) {
  if (r.abs_charge < 1) return;
  const double m = compositionMass(fragment, ctx.symbols);
  const std::string name = series + std::to_string(number);
  auto& charges = r.ion_formula_table[name];
  for (int z = 1; z <= r.abs_charge; ++z) {
    if (z != 1 && z > basic_limit) break;
    const double mz = fragmentMz(ctx, r, m, z);
    charges[z] = IonEntry{fragment + chargeHydrogens(ctx, r, z), mz};
    r.theo_ions.add(code, mz, name, z);
  }
}

}  // namespace

void buildBackboneSeries(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path) {
  const bool plain = path == IonPath::kPlain;
  // Outside the plain path b and y ions share one code.
  const int code_by = plain ? plain_code::kB : codeOf(ctx, "yb");
  const int code_y = plain ? plain_code::kY : codeOf(ctx, "yb");
  const int code_a = plain ? plain_code::kA : codeOf(ctx, "a");
  const Composition& minus_co = compositionOf(ctx, "C-1O-1");
  const Composition& water = compositionOf(ctx, "H2O");
  const int length = r.length;

  Composition prefix;
  // Starts at 1 so it is the charge limit itself: for AKHG, b3 (AKH) has two basic residues and
  // reaches charge 3 if the precursor does.
  int cb = 1;
  for (int i = 1; i <= length; ++i) {
    prefix += r.residue_text_by_pos[i - 1];
    if (i == length) break;
    if (isBasic(r.sequence[static_cast<size_t>(i - 1)])) ++cb;
    enterAtCharges(r, ctx, code_by, 'b', i, prefix, cb);
    enterAtCharges(r, ctx, code_a, 'a', i, prefix + minus_co, cb);
  }

  Composition suffix;
  int cy = 1;
  for (int i = length; i >= 1; --i) {
    suffix += r.residue_text_by_pos[i - 1];
    // The full-length suffix is no fragment, so y numbers end at length - 1.
    if (i == 1) break;
    if (isBasic(r.sequence[static_cast<size_t>(i - 1)])) ++cy;
    enterAtCharges(r, ctx, code_y, 'y', length - i + 1, suffix + water, cy);
  }
}

}  // namespace velmora
