/*
 * Reads a number from the start of a text and formats a double with fixed decimals. Both readers
 * skip leading blanks, stop at the first character that does not belong to the number, and report
 * through the optional flag whether one was found, since 0 is also the result without one.
 */
#include "shell/numbers.h"

#include <charconv>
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
}  // namespace

long long leadingInt(std::string_view text, bool* consumed) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // From 100000000000000 on, further digits are consumed but not added, so the value cannot
    // overflow: twenty nines give fifteen nines.
    if (value < 100000000000000LL) value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  if (consumed) *consumed = any;
  return negative ? -value : value;
}

double leadingDouble(std::string_view text, bool* consumed) {
  size_t i = skipBlanks(text);
  // from_chars takes a minus sign but no plus.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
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
  // The returned length leaves out the terminator: 63 characters still fit, 64 need the larger
  // string.
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
  big.resize(static_cast<size_t>(n));
  return big;
}

}  // namespace velmora
