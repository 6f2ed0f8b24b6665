#pragma once
// The matching tolerance of a run: a number of ppm or of Da, the deviation of a peak from a
// theoretical m/z in that unit, the test of a deviation, and the m/z window a search must look
// in so that the test can decide.

#include <cmath>

namespace velmora {

struct Tolerance {
  double value = 20.0;
  bool ppm = true;
  double ppm_scale = 1000000.0;

  // P - T in Da, ((P - T) / T) x 1000000 in ppm, computed in that order.
  double deviation(double observed, double theoretical) const {
    const double d = observed - theoretical;
    return ppm ? (d / theoretical) * ppm_scale : d;
  }
  // Inclusive; a NaN deviation never matches.
  bool accepts(double d) const { return std::fabs(d) <= value; }
  // Half the width of a window around T that holds every peak the test can accept, with a
  // margin for rounding: the test itself decides.
  double searchHalfWidth(double theoretical) const {
    const double half = ppm ? std::fabs(theoretical) * value / ppm_scale : value;
    return std::fabs(half) * 1.000001 + 1e-9;
  }
  // The window [lo, hi] of that half width around T.
  struct Window {
    double lo, hi;
  };
  Window window(double theoretical) const {
    const double half = searchHalfWidth(theoretical);
    return {theoretical - half, theoretical + half};
  }
  // Whether windows can be formed at all (an infinite or NaN tolerance cannot).
  bool searchable() const { return std::fabs(value) < 1e300; }
};

}  // namespace velmora
