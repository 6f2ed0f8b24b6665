/*
 * Pins the edge cases of the text helpers with tables of input and expected result: signs, missing
 * digits, overflow, trailing text, and empty fields. Each loop prints the offending input on
 * failure.
 */
#include <gtest/gtest.h>

#include "text_fields.h"

namespace trascon {
namespace {

// The 20-digit number does not fit a long long and gives 0, not the largest value; a leading space
// also stops the reading at once.
TEST(TrasconTextFields, LeadingIntegerReadsSignAndDigitsOnly) {
  struct Case {
    const char* text;
    long long value;
  } cases[] = {{"2045.2045.3", 2045}, {"-3x", -3}, {"+7", 7}, {"00154", 154}, {"abc", 0},
               {"", 0},               {"-", 0},   {" 5", 0},  {"99999999999999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(leadingInteger(c.text), c.value) << c.text;
}

TEST(TrasconTextFields, LeadingDecimalReadsLongestNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"4.99", 4.99}, {"5abc", 5}, {"1.44E+08", 1.44e8}, {"-0.5", -0.5}, {"+2", 2},
               {".5", 0.5},    {"x1", 0},   {"inf", 0},           {"nan", 0},    {"", 0}, {".", 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingDecimal(c.text), c.value) << c.text;
}

// 1442.9065333333 keeps all six decimals, while 1006.4645000000001 rounds to 1006.464500 and then
// loses its last two zeros.
TEST(TrasconTextFields, PrecursorMzKeepsFourToSixDecimals) {
  // Six significant digits would cut 1005.9628 to 1005.96, 5 ppm off.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{1005.9628, "1005.9628"}, {1442.9065333333, "1442.906533"}, {368.6621, "368.6621"},
               {500.0, "500.0000"},      {1006.4645000000001, "1006.4645"}, {1234567.0, "1234567.0000"},
               {0.0, "0.0000"},          {-0.25, "-0.2500"}};
  for (const Case& c : cases) EXPECT_EQ(formatPrecursorMz(c.value), c.text) << c.value;
}

// The two functions differ only in the empty last field: splitEntries drops it, so empty text
// gives no entries.
TEST(TrasconTextFields, SplittingKeepsEmptyFieldsButNotATrailingEntry) {
  EXPECT_EQ(splitText("a\t\tb", '\t'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(splitText("", '\t'), (std::vector<std::string>{""}));
  EXPECT_EQ(splitEntries("4,Oxidation[M];", ';'), (std::vector<std::string>{"4,Oxidation[M]"}));
  EXPECT_TRUE(splitEntries("", ';').empty());
}

}  // namespace
}  // namespace trascon
