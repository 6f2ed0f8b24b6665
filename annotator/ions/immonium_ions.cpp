#include "ions/immonium_ions.h"

#include <array>
#include <string>

namespace velmora {

namespace {

// A singly charged ion whose formula already holds its charge-carrying hydrogen.
void enterSinglyCharged(SpectrumRecord& r, AnnotatorContext& ctx, int code,
                        const std::string& name, const std::string& formula) {
  const Composition& c = compositionOf(ctx, formula);
  enterIon(r, code, name, 1, c, compositionMass(c, ctx.symbols) - r.electron_mass_signed);
}

void enterVariant(SpectrumRecord& r, AnnotatorContext& ctx, int code, const char* key,
                  const char* variant, const char* name) {
  auto row = ctx.side_chain_formulas.find(key);
  if (row == ctx.side_chain_formulas.end()) return;
  auto formula = row->second.find(variant);
  if (formula == row->second.end()) return;
  enterSinglyCharged(r, ctx, code, name, formula->second);
}

}  // namespace

void addImmoniumIons(SpectrumRecord& r, AnnotatorContext& ctx, IonPath path) {
  const int code = path == IonPath::kPlain ? plain_code::kImmonium : codeOf(ctx, "Formula_Imm");
  if (path == IonPath::kGlyco) ctx.current_ion_code = code;
  // A residue met again yields the same names, formulas and m/z: enter each letter once.
  std::array<bool, 256> done{};
  bool cam_done = false, oxidised_done = false;
  std::string residue(1, ' ');
  std::string name;
  for (int i = 1; i <= r.length; ++i) {
    const char letter = r.sequence[static_cast<size_t>(i - 1)];
    // The immonium ions of carbamidomethylated cysteine and of oxidised methionine.
    if (letter == 'C' && !cam_done && r.carbamidomethyl_positions.count(i)) {
      enterVariant(r, ctx, code, "CAM", "CAM", "ICCAM");
      cam_done = true;
    }
    if (letter == 'M' && !oxidised_done && r.oxidised_met_positions.count(i)) {
      enterVariant(r, ctx, code, "MO", "C", "IMC");
      oxidised_done = true;
    }
    bool& seen = done[static_cast<unsigned char>(letter)];
    if (seen) continue;
    seen = true;
    residue[0] = letter;
    auto row = ctx.side_chain_formulas.find(residue);
    if (row == ctx.side_chain_formulas.end()) continue;
    for (const auto& [variant, formula] : row->second) {
      name.resize(2);  // "I" and the residue letter, then the variant
      name[0] = 'I';
      name[1] = letter;
      name += variant;
      enterSinglyCharged(r, ctx, code, name, formula);
    }
  }
  if (path == IonPath::kPlain) return;
  // Diagnostic glycopeptide fragments, named by their formula as written.
  for (const auto& [formula, one] : ctx.glyco_formula_set) {
    (void)one;
    enterSinglyCharged(r, ctx, code, formula, formula);
  }
}

}  // namespace velmora
