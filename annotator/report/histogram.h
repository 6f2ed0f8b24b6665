#pragma once
// A histogram of fixed bins over a range, values outside counted in the edge bins, and the
// quantiles read from it: bounded memory whatever the number of values.

#include <cstdint>
#include <vector>

namespace velmora {

struct Histogram {
  double low = 0.0, high = 1.0;
  std::vector<int64_t> counts;
  int64_t total = 0;
  int64_t outside = 0;  // values clamped into an edge bin
};

Histogram makeHistogram(double low, double high, size_t bins);
void addValue(Histogram& h, double value);
// The nearest-rank q-quantile (0 < q <= 1) as the middle of its bin; 0 when empty.
double quantile(const Histogram& h, double q);
// The counts summed into `bins` equal groups (bins divides the histogram's bin count).
std::vector<int64_t> coarse(const Histogram& h, size_t bins);

}  // namespace velmora
