#pragma once
// Isotope envelopes of ions: one peak per nominal isotope (monoisotopic, +1, +2, ...), each
// with the summed abundance of its fine structure and the abundance-weighted mean mass.
//
// The distribution is computed from the isotope rows of the loaded element table, so a
// user's element_mw.txt governs it. An IsotopeCalculator is prepared once per run from the
// table: it holds, per element, the pruned distributions of n atoms for every n written in
// base 256 digits (n = d0 + 256 d1 + 256^2 d2 + ...), so an envelope costs one convolution
// per non-zero digit of each element count (one for almost every element of a peptide) and
// no heap allocation. Filling an envelope does not change the calculator.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "chemistry/composition.h"
#include "chemistry/element_table.h"

namespace velmora {

inline constexpr int kMaxIsotopePeaks = 20;

struct IsotopeEnvelope {
  std::array<double, kMaxIsotopePeaks> isotope_mz{};  // masses; callers turn them into m/z
  std::array<int32_t, kMaxIsotopePeaks> isotope_abundance{};  // fraction of the total x 1e6
  int isotope_count = 0;
};

// One nominal position of a distribution: its probability and the probability-weighted
// mass offset from the distribution's monoisotopic mass (mean offset = shift / prob).
struct IsotopeTerm {
  double prob;
  double shift;
};

// A slice of IsotopeCalculator::pool: positions first .. first + length - 1 (nominal units
// from the monoisotopic combination; negative for isotopes lighter than row 0).
struct IsotopeSpan {
  int32_t offset = 0;
  int16_t first = 0;
  int16_t length = 0;
};

struct IsotopeCalculator {
  // Nominal positions kept around the 20 reported ones. Isotopes lighter than row 0 (54Fe
  // below 56Fe) can bring heavier combinations back into the reported range, so positions
  // up to this many units below 0 and above the last reported one are carried; the result
  // is exact (up to pruning) while the formula can shift down by at most this much.
  static constexpr int kSlack = 16;
  static constexpr int kLowest = -kSlack;
  static constexpr int kHighest = kMaxIsotopePeaks - 1 + kSlack;
  static constexpr int kWindow = kHighest - kLowest + 1;
  static constexpr int kDigitBits = 8;
  static constexpr int kDigits = 1 << kDigitBits;
  static constexpr int kLevels = 4;  // 256^4 covers every int32 count
  static constexpr double kPrune = 1e-12;  // terms below this fraction of the total are dropped

  struct Element {
    double mono_mass = 0.0;  // row-0 mass
    int down = 0;            // nominal units the lightest isotope lies below row 0 (>= 0)
    bool multi = false;      // more than one isotope with abundance
    // spans[level * kDigits + d]: distribution of d * 256^level atoms (multi-isotope only)
    std::vector<IsotopeSpan> spans;
  };

  std::vector<Element> elements;  // indexed by symbol id (ids of the element table only)
  std::vector<IsotopeTerm> pool;  // storage of all spans
  // Element-table symbols a formula text can name (one to three characters), packed into
  // an integer and sorted, for allocation-free lookup while tokenising.
  std::vector<std::pair<uint32_t, int>> symbol_keys;
};

// Builds the calculator from the element table; symbol ids are those of the registry
// (built from the same table). Abundances of each element are normalised to sum 1.
void prepareIsotopeCalculator(const ElementTable& table, const SymbolRegistry& registry,
                              IsotopeCalculator& calc);

// Fills the envelope of a composition: at most 20 peaks in increasing mass, entry k the
// nominal isotope k units above the monoisotopic combination (every element at row 0).
// Abundances are fractions of the whole distribution x 1000000, truncated; the envelope
// ends before the first peak that truncates to 0. Combinations lighter than the
// monoisotopic one (possible when row 0 is not an element's lightest isotope) are not
// reported but still count in the whole. Empty for a composition without atoms of table
// elements or with a negative count. Symbols outside the table add no mass.
// With a `limit` below 20 only the first `limit` peaks are made; they are the same as those of
// the whole envelope (the positions above them cannot reach back into them), and the envelope
// then holds min(limit, its whole length) peaks.
void fillIsotopeEnvelope(const IsotopeCalculator& calc, const Composition& composition,
                         IsotopeEnvelope& out, int limit = kMaxIsotopePeaks);

// The same for a formula text, tokenised and summed like every formula text (repeated
// symbols, separate charge-hydrogen terms and negative terms all add up).
void fillIsotopeEnvelope(const IsotopeCalculator& calc, std::string_view formula,
                         IsotopeEnvelope& out);

}  // namespace velmora
