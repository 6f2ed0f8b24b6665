#include "core/numbers.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {
size_t skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  return i;
}

// The common peak-list number, optionally negative, converted exactly: the digits as an
// integer and a power of ten up to 1e15 are both exact doubles, so their one correctly rounded
// division is the correctly rounded value of the text. False when the text needs the general
// conversion.
bool shortDecimal(const char* p, const char* end, double& value) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  double v = 0.0;
  if (!readPlainDecimal(p, end, v)) return false;
  value = negative ? -v : v;
  return true;
}
}  // namespace

long long leadingInt(std::string_view text, bool* consumed) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000000000000LL) value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  if (consumed) *consumed = any;
  return negative ? -value : value;
}


double leadingDouble(std::string_view text, bool* consumed) {
  size_t i = skipBlanks(text);
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  if (shortDecimal(text.data() + i, text.data() + text.size(), value)) {
    if (consumed) *consumed = true;
    return value;
  }
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  const bool any = ptr != text.data() + i;
  if (consumed) *consumed = any;
  if (!any) return 0.0;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched; follow the C conversion (huge or tiny).
    std::string copy(text.substr(i, static_cast<size_t>(ptr - (text.data() + i))));
    value = std::strtod(copy.c_str(), nullptr);
  }
  return value;
}

std::string formatFixed(double value, int decimals) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
  big.resize(static_cast<size_t>(n));
  return big;
}

char* fixedBefore(char* end, double value, int decimals) {
  // |value| = m 2^e exactly, read from its bits. With up to three decimals m 10^decimals fits
  // in 64 bits, with four in 128, so the scaled value is rounded to an integer exactly, ties to
  // even, as printf rounds. Below 1e15 the rounded value fits in 64 bits.
  static constexpr uint64_t kScale[] = {1, 10, 100, 1000, 10000};
  if (!(decimals >= 0 && decimals <= 4 && std::isfinite(value) && std::fabs(value) < 1e15))
    return nullptr;
  const auto bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  uint64_t n;
  if (m == 0) {
    n = 0;
  } else if (e >= 0) {
    n = (m * kScale[decimals]) << e;  // below 1e15 x 10000: no overflow
  } else if (decimals <= 3) {
    const uint64_t scaled = m * kScale[decimals];
    const int shift = -e;
    if (shift >= 64) {
      n = 0;  // below half a unit of the last decimal
    } else {
      n = scaled >> shift;
      const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
      const uint64_t half = uint64_t{1} << (shift - 1);
      if (rest > half || (rest == half && (n & 1))) ++n;
    }
  } else {
    __extension__ using Wide = unsigned __int128;
    const Wide scaled = static_cast<Wide>(m) * kScale[decimals];
    const int shift = -e;
    if (shift >= 127) {
      n = 0;
    } else {
      n = static_cast<uint64_t>(scaled >> shift);
      const Wide rest = scaled & ((Wide{1} << shift) - 1);
      const Wide half = Wide{1} << (shift - 1);
      if (rest > half || (rest == half && (n & 1))) ++n;
    }
  }
  char* p = end;
  for (int d = 0; d < decimals; ++d) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  if (std::signbit(value)) *--p = '-';
  return p;
}

void appendFixed(std::string& out, double value, int decimals) {
  char buf[kFixedTextMax];
  char* const end = buf + sizeof buf;
  if (const char* text = fixedBefore(end, value, decimals)) {
    out.append(text, static_cast<size_t>(end - text));
    return;
  }
  out += formatFixed(value, decimals);
}

}  // namespace velmora
