#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "peak_list_file.h"

namespace trascon {
namespace {

// Peak numbers as read from a file's arrays: a 32-bit value widened is written with the float's
// shortest text, any other value with the double's.
TEST(TrasconPeakListFile, PeakNumbersAreTheShortestTextThatReadsBack) {
  const std::pair<double, const char*> cases[] = {
      {static_cast<double>(99.9f), "99.9"},
      {static_cast<double>(1200.5f), "1200.5"},
      {800, "800"},
      {0, "0"},
      {147.1128, "147.1128"},
      {159.07639999973333, "159.07639999973333"},
      {static_cast<double>(std::numeric_limits<float>::max()), "3.4028235e+38"},
      // Beyond a float's range, and below its smallest value.
      {1e300, "1e+300"},
      {-1e300, "-1e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {1e-50, "1e-50"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(shortestPeakText(value), text) << value;
}

}  // namespace
}  // namespace trascon
