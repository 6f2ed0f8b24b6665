#include "shell/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace velmora {
namespace {

// The C conversion of the text's longest numeric prefix, the reference every reading follows.
double strtodValue(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;
  return std::strtod(p, nullptr);
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LeadingDouble, ReadsTheLongestNumericPrefixAsTheCConversionDoes) {
  const char* cases[] = {"0",        "-0",          "-0.000",   "5.",     ".5",       "+7.25",
                         "  12.5\t3", "12.5.3",     "1e5",      "1.5e",   "2E-3x",    "-.75",
                         "123456789012345", "1234567890123456", "0.1234567890123456789",
                         "999999999999999.9", "1e400", "1e-400", "inf",   "nan",      "abc",
                         ".",        "-",           "",         "716.3412\t1200.0 \"b6/1.2ppm\""};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    bool consumed = false;
    const double v = leadingDouble(c, &consumed);
    if (!consumed) {
      EXPECT_EQ(v, 0.0);
      continue;
    }
    const double expected = strtodValue(c);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(v));
    } else {
      EXPECT_TRUE(sameBits(v, expected)) << v << " vs " << expected;
    }
  }
}

// Peak lists write m/z and intensities with a few to many decimals: every one must read to
// the same double as the correctly rounded conversion.
TEST(LeadingDouble, RandomDecimalsReadExactly) {
  std::mt19937_64 rng(7);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    const int digits = static_cast<int>(rng() % 17) + 1;
    const int decimals = static_cast<int>(rng() % static_cast<unsigned>(digits + 1));
    std::string s = (rng() % 4 == 0) ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == digits - decimals) s += '.';
      s += static_cast<char>('0' + rng() % 10);
    }
    std::snprintf(text, sizeof text, "%s", s.c_str());
    const double v = leadingDouble(text);
    ASSERT_TRUE(sameBits(v, std::strtod(text, nullptr))) << text;
  }
}

}  // namespace
}  // namespace velmora
