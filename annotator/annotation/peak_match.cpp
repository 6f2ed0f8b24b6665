#include "annotation/peak_match.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace velmora {

namespace {

void sortedPositions(const SpectrumRecord& r, std::vector<int>& order) {
  order.clear();
  order.reserve(r.peaks.size());
  for (size_t i = 0; i < r.peaks.size(); ++i)
    if (!std::isnan(r.peaks[i].peak_mz)) order.push_back(static_cast<int>(i));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return r.peaks[static_cast<size_t>(a)].peak_mz < r.peaks[static_cast<size_t>(b)].peak_mz;
  });
}

}  // namespace

std::vector<int> sortPeaksByMz(const SpectrumRecord& r) {
  std::vector<int> order;
  sortedPositions(r, order);
  return order;
}

void fillPeakMzOrder(const SpectrumRecord& r, MzOrder& order) {
  sortedPositions(r, order.pos);
  order.mz.clear();
  order.mz.reserve(order.pos.size());
  for (int pos : order.pos) order.mz.push_back(r.peaks[static_cast<size_t>(pos)].peak_mz);
}

MzOrder peakMzOrder(const SpectrumRecord& r) {
  MzOrder order;
  fillPeakMzOrder(r, order);
  return order;
}

std::string deviationText(const AnnotatorContext& ctx, double d) {
  // to_chars with a precision writes exactly what printf's "%.1f" writes.
  char buf[64];
  buf[0] = '/';
  auto [end, ec] = std::to_chars(buf + 1, buf + sizeof buf, d, std::chars_format::fixed, 1);
  if (ec != std::errc()) {
    const int n = std::snprintf(buf, sizeof buf, "/%.1f", d);
    end = buf + (n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
  }
  std::string out(buf, end);
  out += ctx.tolerance_unit;
  return out;
}

}  // namespace velmora
