#include "core/numbers.h"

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

void appendFixed(std::string& out, double value, int decimals) {
  // value = m 2^e exactly; with up to three decimals m 10^decimals fits in 64 bits, so the
  // scaled value is rounded to an integer exactly, ties to even, as printf rounds.
  static constexpr uint64_t kScale[] = {1, 10, 100, 1000};
  if (decimals >= 0 && decimals <= 3 && std::isfinite(value) && std::fabs(value) < 1e15) {
    int e = 0;
    const double fraction = std::frexp(std::fabs(value), &e);  // value = fraction 2^e
    const auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));  // value = m 2^(e-53)
    const uint64_t scaled = m * kScale[decimals];
    const int shift = 53 - e;
    uint64_t n;
    if (value == 0.0) {
      n = 0;
    } else if (shift <= 0) {
      n = scaled << -shift;  // below 1e15 x 1000: no overflow
    } else if (shift >= 64) {
      n = 0;  // below half a unit of the last decimal
    } else {
      n = scaled >> shift;
      const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
      const uint64_t half = uint64_t{1} << (shift - 1);
      if (rest > half || (rest == half && (n & 1))) ++n;
    }
    char buf[32];
    char* end = buf + sizeof buf;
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
    out.append(p, static_cast<size_t>(end - p));
    return;
  }
  out += formatFixed(value, decimals);
}

}  // namespace velmora
