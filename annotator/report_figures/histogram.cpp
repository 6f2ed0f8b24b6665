/*
 * Sets up equal bins, counts values into them through binOf and addToBin, and reads quantiles or
 * coarser counts back from those bins.
 */
#include "report_figures/histogram.h"

#include <algorithm>
#include <cmath>

namespace velmora {

Histogram makeHistogram(double low, double high, size_t bins) {
  Histogram h;
  h.low = low;
  // An empty or inverted range becomes one unit wide, so binOf never divides by a zero width.
  h.high = high > low ? high : low + 1.0;
  h.counts.assign(bins ? bins : 1, 0);
  h.width = (h.high - h.low) / static_cast<double>(h.counts.size());
  return h;
}

void addValue(Histogram& h, double value) {
  bool outside = false;
  const size_t bin = binOf(h, value, outside);
  addToBin(h, bin, outside);
}

double quantile(const Histogram& h, double q) {
  if (h.total == 0) return 0.0;
  // The 1e-9 undoes rounding: 0.07 of 100 values comes out just above 7 and would otherwise give
  // rank 8.
  const auto rank = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(q * static_cast<double>(h.total) - 1e-9)));
  const double width = (h.high - h.low) / static_cast<double>(h.counts.size());
  int64_t seen = 0;
  for (size_t i = 0; i < h.counts.size(); ++i) {
    seen += h.counts[i];
    if (seen >= rank) return h.low + (static_cast<double>(i) + 0.5) * width;
  }
  return h.high;
}

std::vector<int64_t> coarse(const Histogram& h, size_t bins) {
  std::vector<int64_t> out(bins, 0);
  const size_t per = h.counts.size() / bins;
  // Bins left over by the division go to the last group.
  for (size_t i = 0; i < h.counts.size(); ++i) out[std::min(i / per, bins - 1)] += h.counts[i];
  return out;
}

}  // namespace velmora
