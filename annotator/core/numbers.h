#pragma once
// Reading numbers from text by their longest leading numeric part (text that does not begin
// with a number reads as 0), and the fixed-point format of the output.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Leading decimal integer after optional blanks and sign; 0 when there is none. `consumed`
// (optional) tells whether any digit was read.
long long leadingInt(std::string_view text, bool* consumed = nullptr);
// Leading decimal number after optional blanks; 0.0 when there is none.
double leadingDouble(std::string_view text, bool* consumed = nullptr);

// The number most peak lines hold at p: digits, a point with digits before or after it or both,
// at most 15 digits in all, no exponent after them. It reads to what leadingDouble gives for
// the text at p; returns where it ends, or null when the text at p is not such a number (then
// leadingDouble reads it). Reads nothing at or after `end`.
inline const char* readPlainDecimal(const char* p, const char* end, double& value) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* const start = p;
  uint64_t digits = 0;  // wraps past 19 digits, when the text is refused anyway
  unsigned d;
  while (p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
    digits = digits * 10 + d;
    ++p;
  }
  long count = p - start;
  long decimals = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    while (p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
      digits = digits * 10 + d;
      ++p;
    }
    decimals = p - fraction;
    count += decimals;
  }
  // Past 15 digits the digits are no exact double.
  if (count == 0 || count > 15) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
  value = static_cast<double>(digits) / kPow10[decimals];
  return p;
}

// printf-style fixed notation with the given number of decimals ("%.4f" and the like).
std::string formatFixed(double value, int decimals);
// The same, appended to `out`.
void appendFixed(std::string& out, double value, int decimals);
// The same text written so that it ends just before `end`, when the value lies below 1e15 and
// takes at most four decimals: where it begins (at most kFixedTextMax bytes before `end`); null
// for any other value (formatFixed then).
inline constexpr size_t kFixedTextMax = 24;
char* fixedBefore(char* end, double value, int decimals);

}  // namespace velmora
