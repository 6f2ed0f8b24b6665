#pragma once
// A histogram of fixed bins over a range, values outside counted in the edge bins, and the
// quantiles read from it: bounded memory whatever the number of values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

struct Histogram {
  double low = 0.0, high = 1.0;
  double width = 1.0;  // of a bin
  std::vector<int64_t> counts;
  int64_t total = 0;
  int64_t outside = 0;  // values clamped into an edge bin
};

Histogram makeHistogram(double low, double high, size_t bins);
// The bin a value falls in, and whether it lies outside the range (or is not a number).
inline size_t binOf(const Histogram& h, double value, bool& outside) {
  const double at = std::floor((value - h.low) / h.width);
  outside = false;
  if (!(at >= 0)) {  // below, or not a number
    outside = true;
    return 0;
  }
  if (at >= static_cast<double>(h.counts.size())) {
    // The upper end belongs to the last bin.
    outside = value > h.high;
    return h.counts.size() - 1;
  }
  return static_cast<size_t>(at);
}
inline void addToBin(Histogram& h, size_t bin, bool outside) {
  ++h.counts[bin];
  ++h.total;
  h.outside += outside;
}
void addValue(Histogram& h, double value);
// The nearest-rank q-quantile (0 < q <= 1) as the middle of its bin; 0 when empty.
double quantile(const Histogram& h, double q);
// The counts summed into `bins` equal groups (bins divides the histogram's bin count).
std::vector<int64_t> coarse(const Histogram& h, size_t bins);

}  // namespace velmora
