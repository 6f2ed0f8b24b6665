#include "annotation/peak_match.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

std::vector<int> sortPeaksByMz(const SpectrumRecord& r) {
  std::vector<int> order;
  order.reserve(r.peaks.size());
  for (size_t i = 0; i < r.peaks.size(); ++i)
    if (!std::isnan(r.peaks[i].peak_mz)) order.push_back(static_cast<int>(i));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return r.peaks[static_cast<size_t>(a)].peak_mz < r.peaks[static_cast<size_t>(b)].peak_mz;
  });
  return order;
}

std::string deviationText(const AnnotatorContext& ctx, double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "/%.1f", d);
  std::string out(buf);
  out += ctx.tolerance_unit;
  return out;
}

}  // namespace velmora
