#pragma once
// Entering a theoretical ion in a record's tables, and the m/z of a formula at a charge.

#include <string>

#include "chemistry/composition.h"
#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

enum class IonPath { kPlain, kGlyco };

// Ion-type codes of the plain path.
namespace plain_code {
inline constexpr int kPrecursor = 0, kY = 1, kB = 2, kImmonium = 3, kSingleLoss = 4, kA = 5,
                     kDoubleLoss = 6, kInternal = 7;
}

// The z charge hydrogens of an ion: H z for a record of charge 0 or more, H -z for a negative one.
inline Composition chargeHydrogens(const AnnotatorContext& ctx, const SpectrumRecord& r, int z) {
  Composition c;
  if (ctx.hydrogen_symbol >= 0) c.add(ctx.hydrogen_symbol, r.charge_sign == '-' ? -z : z);
  return c;
}

// m/z at charge z of a fragment of neutral mass m: ((s z mH + m) - z me) / z.
inline double fragmentMz(const AnnotatorContext& ctx, const SpectrumRecord& r, double m, int z) {
  const double s = r.charge_sign == '-' ? -1.0 : 1.0;
  return ((s * z * ctx.table_hydrogen_mass + m) - z * r.electron_mass_signed) / z;
}

inline void enterIon(SpectrumRecord& r, int code, const std::string& name, int z,
                     const Composition& formula, double mz) {
  r.ion_formula_table[name][z] = IonEntry{formula, mz};
  r.theo_ions.add(code, mz, name, z);
}

inline int codeOf(const AnnotatorContext& ctx, const char* family) {
  auto it = ctx.ion_type_codes.find(family);
  return it == ctx.ion_type_codes.end() ? 0 : it->second;
}

}  // namespace velmora
