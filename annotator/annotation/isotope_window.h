#pragma once
// Pieces shared by the isotope searches: an ion's envelope as m/z values, and the envelope
// entry that a given m/z stands for.

#include <cmath>

#include "chemistry/isotope_envelope.h"
#include "shell/context.h"

namespace velmora {

// The envelope masses carry the ion's charge hydrogens; their m/z at charge z.
inline void envelopeToMz(IsotopeEnvelope& envelope, int z, double electron_mass_signed) {
  for (int k = 0; k < envelope.isotope_count; ++k)
    envelope.isotope_mz[k] = (envelope.isotope_mz[k] - z * electron_mass_signed) / z;
}

// The envelope entry that m/z X stands for: the first one within tolerance of X, searched
// upwards until an entry lies above the window; 0 when none does.
inline int referenceIsotope(const AnnotatorContext& ctx, const IsotopeEnvelope& envelope,
                            double x) {
  for (int i = 0; i < envelope.isotope_count; ++i) {
    const double q = envelope.isotope_mz[i];
    double d = q - x;
    if (ctx.use_ppm) d = d / q * ctx.ppm_scale;
    if (std::fabs(d) <= ctx.tolerance) return i;
    if (d > ctx.tolerance) return 0;
  }
  return 0;
}

}  // namespace velmora
