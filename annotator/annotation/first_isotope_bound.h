#pragma once
// Shortcuts of the isotope post-pass: a bound that tells when no isotope peak can be found at
// all, and the intensity-ratio test of an isotope peak.

#include <cstdint>
#include <vector>

#include "chemistry/annotator_context.h"
#include "chemistry/composition.h"
#include "chemistry/isotope_envelope.h"
#include "library/spectrum_record.h"

namespace velmora {

// Tells, without computing an ion's envelope, that no peak after the labelled one can lie in
// the window of its first isotope, so that the search would find nothing. It holds when
// every element of the ion has no isotope lighter than its row 0 and no other row at row 0's
// nominal mass: then entry 0 of the envelope is exactly the monoisotopic mass, and entry 1
// is a mean over single atoms at a +1 isotope, so it lies between the smallest and largest
// mean +1 shift of the elements present. Elements outside these terms make it answer "maybe".
struct FirstIsotopeBound {
  enum Kind : unsigned char { kNoPlusOne, kPlusOne, kUnbounded };
  std::vector<Kind> kind;     // by symbol id of the element table
  std::vector<double> shift;  // mean mass of the +1 isotopes above row 0 (kPlusOne)
  bool ascending = true;      // peaks in non-decreasing m/z, none NaN

  FirstIsotopeBound(const IsotopeCalculator& calc, const SpectrumRecord& r);
  // False when the search from the peak at `position` certainly labels nothing.
  bool mayFind(const SpectrumRecord& r, const AnnotatorContext& ctx, const Composition& formula,
               int z, size_t position) const;
};

// Whether the intensities of the labelled peak and an isotope peak agree with the envelope:
// their ratio may differ from the theoretical ratio by less than the limit, either way.
bool plausibleRatio(const AnnotatorContext& ctx, int64_t labelled, int64_t isotope,
                    int32_t labelled_abundance, int32_t isotope_abundance);

}  // namespace velmora
