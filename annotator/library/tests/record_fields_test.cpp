// The peak-line readers: the quick reading of the common line gives what the general readers
// give, and the two-number test takes every form of line the same way.

#include "library/record_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/numbers.h"
#include "library/record_lines.h"
#include "library/record_reader.h"

namespace velmora {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PlainPeakLine, ReadsWhatTheGeneralReadersRead) {
  // The common lines take the quick reading.
  for (const char* line : {"96.0809\t354.3", "1238.6661 455.1 \"y4/1.2ppm\"", "5.\t.5", "7\t10000",
                           "96.08\t \t3.5\"?\""}) {
    PlainPeakLine peak;
    ASSERT_TRUE(readPlainPeakLine(line, peak)) << line;
  }
  // Lines of every form: where the quick reading takes one, its numbers and the place of the
  // annotation's quote are those of the general readers.
  static const char* const kLead[] = {"", " ", "\t"};
  static const char* const kNumber[] = {"96.0809", "5.", ".5", "-5.25", "+3", "1e3", "2E-1x",
                                        "1234567890123456", "123456789012345", "12.5.3", ".",
                                        "0", "x9", "99999999999999.9"};
  static const char* const kSeparator[] = {"\t", " ", " \t ", "", ",", "\v"};
  static const char* const kAfter[] = {"", "\t\"b6/1.2ppm\"", " ", "e5", "x", ".5", "\"?\"",
                                       "\t7\t\"p\""};
  std::mt19937 rng(11);
  const auto pick = [&](const auto& list) {
    return std::string(list[rng() % (sizeof list / sizeof list[0])]);
  };
  int quick = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string line =
        pick(kLead) + pick(kNumber) + pick(kSeparator) + pick(kNumber) + pick(kAfter);
    PlainPeakLine peak;
    if (!readPlainPeakLine(line, peak)) continue;
    ++quick;
    SCOPED_TRACE(line);
    EXPECT_TRUE(sameBits(peak.mz, leadingDouble(line)));
    EXPECT_TRUE(sameBits(peak.intensity, leadingDouble(fromSecondToken(line))));
    EXPECT_EQ(line.find('"', peak.rest), line.find('"'));
  }
  EXPECT_GT(quick, 300);
}

// A common peak line read as the lines are found reads as the same line read from its record's
// lines: the same numbers and text; any other line is left to that reading.
TEST(PlainPeakLine, ReadWithTheLinesAsFromTheLines) {
  static const char* const kLine[] = {"96.0809\t354.3", "5.\t.5", "7 10000 junk", "1e3 5", "-5 3",
                                      "96.1\t3 \"b\"", "96.1\r3", "96.1\t3\r", "12.5.3 7.7.7",
                                      "1\t2e5", "3 \t 4", "3", "3 ", ""};
  static const char* const kAfter[] = {"\n", "\nName: X", ""};
  for (const char* line : kLine)
    for (const char* after : kAfter) {
      const std::string text = std::string(line) + after;
      SCOPED_TRACE(text);
      RecordLines lines;
      const size_t length = readCommonPeakLine(text, lines);
      PlainPeakLine plain;
      if (length == 0) {
        EXPECT_TRUE(lines.peaks.empty());
        continue;
      }
      EXPECT_EQ(length, std::strlen(line) + (*after ? 1 : 0));
      ASSERT_EQ(lines.peaks.size(), 1u);
      EXPECT_EQ(lines.peaks[0].line_text, line);
      EXPECT_FALSE(lines.peaks[0].had_annotation);
      ASSERT_TRUE(readPlainPeakLine(line, plain));
      EXPECT_TRUE(sameBits(lines.peaks[0].peak_mz, plain.mz));
      // Stored as the integer part plus one (the test's intensities are small).
      EXPECT_EQ(lines.peaks[0].peak_intensity, static_cast<int64_t>(std::trunc(plain.intensity)) + 1);
      EXPECT_EQ(std::string_view(line).find('"'), std::string_view::npos);
    }
  RecordLines lines;
  EXPECT_EQ(readCommonPeakLine("96.0809\t354.3\n", lines), 14u);
}

TEST(PlainPeakLine, TwoNumbersOfEveryForm) {
  const struct {
    const char* line;
    bool two_numbers;
  } cases[] = {
      {"96.1\t3", true},     {"96.1.2\t3", true}, {"96a\t3", true},   {"96\tx", false},
      {"96\t-3", true},      {"96\t.5", true},    {"96\t+.5", true},  {"96\t-.x", false},
      {"\t96 3", true},      {" -96 3", true},    {"96", false},      {"96\t", false},
      {"x\t3", false},       {"9\t\t 3", true},   {". 3", false},     {".5 3", true},
      {"9.\t3", true},       {"9\r3", true},      {"9,3", false},     {"9 3 x", true},
      {"", false},           {"9 \"3\"", false},  {"9.9.9 9", true},  {"99\v3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(peakLineHasTwoNumbers(c.line), c.two_numbers) << c.line;
}

// The lines that pass at a glance: only common peak lines that every check takes, the length
// with the line feed.
TEST(PlainPeakLine, GlancedLinesPassEveryCheck) {
  const struct {
    const char* text;
    size_t length;
  } cases[] = {
      {"96.1\t3\nName: X", 7}, {"96.1\t3", 6},          {"9.9.9 \t 9 junk\n", 15},
      {"96.1\t3 \"x\"\n", 0},  {"96.1\r3\n", 0},       {"96.1\t3\r\n", 0},
      {"x 3\n", 0},            {"9 x\n", 0},            {"9\n", 0},
      {"\n", 0},               {"", 0},                 {" 9 3\n", 0},
      {"9 -3\n", 0},           {"9a 3\n", 0},           {"9\t\t3.5 and more text here\n", 26},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glancedPeakLineLength(c.text), c.length) << c.text;
    if (c.length > 0) {
      const std::string_view line = std::string_view(c.text).substr(0, c.length);
      EXPECT_TRUE(peakLineHasTwoNumbers(line));
    }
  }
}

}  // namespace
}  // namespace velmora
