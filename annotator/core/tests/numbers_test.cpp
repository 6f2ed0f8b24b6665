#include "core/numbers.h"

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

bool sameNumberBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
      EXPECT_TRUE(sameNumberBits(v, expected)) << v << " vs " << expected;
    }
  }
}

// Peak lists write m/z and intensities with a few to many decimals: every one must read to
// the same double as the correctly rounded conversion.
TEST(LeadingDouble, RandomDecimalsReadExactly) {
  // Every byte after a digit run ends it unless it is a digit.
  for (int c = 0; c < 256; ++c) {
    std::string t = "12345" + std::string(1, static_cast<char>(c)) + "9876543";
    const double expected = c >= '0' && c <= '9' ? std::strtod(t.c_str(), nullptr)
                            : c == '.'            ? 12345.9876543
                                                  : 12345.0;
    if (c == 'e' || c == 'E') continue;  // an exponent: the general conversion's case
    ASSERT_TRUE(sameNumberBits(leadingDouble(t), expected)) << c;
  }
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
    // What follows a number in a peak line, or nothing: the digits are read eight at a time
    // where eight bytes can be read.
    static const char* const kAfter[] = {"", "\t1200.0", " \"b6\"", "x", "e5", ".5", "0",
                                         "\r\n", "abcdefghijklmnop", "-", ":9"};
    s += kAfter[rng() % (sizeof kAfter / sizeof kAfter[0])];
    std::snprintf(text, sizeof text, "%s", s.c_str());
    const double v = leadingDouble(text);
    ASSERT_TRUE(sameNumberBits(v, std::strtod(text, nullptr))) << text;
  }
}

// Deviations and ratios are written with one to three decimals: every value, ties and values
// just beside them included, must read as printf writes it ("-0.0" for a small negative).
TEST(AppendFixed, WritesWhatPrintfWrites) {
  std::mt19937_64 rng(11);
  std::vector<double> values = {0.0, -0.0, 0.05, 0.15, 0.25, -0.25, 2.5, -0.04, 0.95, 9.95,
                                99.95, 1e14 + 0.5, 123456.789, -1e-300, 1e16, std::nan(""),
                                999999999999999.9, -999999999999999.9, 0.00005, 0.00015,
                                4.99995, 1e-5, -1e-5, 5e-324, 0.5, 1.5, 2.5e-4, 1e15};
  for (int i = 0; i < 200000; ++i) {
    const double scale = std::pow(10.0, static_cast<double>(rng() % 9) - 3.0);
    values.push_back((static_cast<double>(rng() % 2000001) - 1e6) / 1e3 * scale);
    values.push_back(static_cast<double>(static_cast<int64_t>(rng() % 20001) - 10000) / 20.0);
  }
  char expected[128];
  for (const double v : values)
    for (int decimals = 0; decimals <= 4; ++decimals) {
      std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      std::string written = "x";
      appendFixed(written, v, decimals);
      ASSERT_EQ(written, std::string("x") + expected) << decimals;
    }
}

}  // namespace
}  // namespace velmora
