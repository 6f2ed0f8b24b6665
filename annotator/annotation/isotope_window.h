#pragma once
// Pieces shared by the isotope searches: an ion's envelope as m/z values, and the envelope
// entry that a given m/z stands for.

#include <cmath>

#include "chemistry/annotator_context.h"
#include "chemistry/isotope_envelope.h"
#include "library/spectrum_record.h"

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
    if (ctx.tolerance.ppm) d = d / q * ctx.tolerance.ppm_scale;
    if (std::fabs(d) <= ctx.tolerance.value) return i;
    if (d > ctx.tolerance.value) return 0;
  }
  return 0;
}

// An ion's envelope as m/z for an isotope search, made for its first peaks only and whole only
// when the search goes on beyond them (most searches end at the first or second isotope).
class SearchEnvelope {
 public:
  SearchEnvelope(const IsotopeCalculator& calc, const Composition& formula, int z,
                 double electron_mass_signed, IsotopeEnvelope& envelope)
      : calc_(calc), formula_(formula), z_(z), electron_(electron_mass_signed), env_(envelope) {
    fill(kFirstPeaks);
    whole_ = env_.isotope_count < kFirstPeaks;
  }
  const IsotopeEnvelope& peaks() const { return env_; }
  bool empty() const { return env_.isotope_count == 0; }
  // Whether the envelope has peak i, making the whole envelope when it may.
  bool has(int i) {
    if (i < env_.isotope_count) return true;
    if (whole_) return false;
    fill(kMaxIsotopePeaks);
    whole_ = true;
    return i < env_.isotope_count;
  }

 private:
  static constexpr int kFirstPeaks = 3;
  void fill(int limit) {
    env_.isotope_count = 0;
    fillIsotopeEnvelope(calc_, formula_, env_, limit);
    envelopeToMz(env_, z_, electron_);
  }
  const IsotopeCalculator& calc_;
  const Composition& formula_;
  int z_;
  double electron_;
  IsotopeEnvelope& env_;
  bool whole_ = false;
};

// Walks an ion's isotope peaks upwards: for isotope i = first, first + 1, ... the peaks from
// start(scan, m/z of i) on that lie within tolerance, each given to visit(i, k, d); the first peak
// above a window is where the next isotope's walk begins, and an isotope without a peak ends
// the walk (higher isotopes are not looked for). Returns the number of isotopes with a peak.
template <class Start, class Visit>
int walkIsotopePeaks(const std::vector<Peak>& peaks, const AnnotatorContext& ctx,
                     SearchEnvelope& search, int first, size_t scan, Start&& start, Visit&& visit) {
  const Tolerance tolerance = ctx.tolerance;
  int found = 0;
  for (int i = first; search.has(i); ++i) {
    const double q = search.peaks().isotope_mz[i];
    bool inside = false;
    size_t k = start(scan, q);
    for (; k < peaks.size(); ++k) {
      const double d = tolerance.deviation(peaks[k].peak_mz, q);
      if (d > tolerance.value) break;
      if (!tolerance.accepts(d)) continue;
      inside = true;
      visit(i, k, d);
    }
    scan = k;
    if (!inside) break;
    ++found;
  }
  return found;
}

}  // namespace velmora
