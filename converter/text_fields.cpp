/*
 * Splits table rows and reads or writes their numbers without regard to the locale, as from_chars
 * and to_chars do. Input that cannot be read yields 0 or empty text and not an exception, so
 * callers cannot tell a real 0 from a failure.
 */
#include "text_fields.h"

#include <charconv>

namespace trascon {

std::vector<std::string> splitText(std::string_view text, char sep) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      fields.emplace_back(text.substr(start));
      return fields;
    }
    fields.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

std::vector<std::string> splitEntries(std::string_view text, char sep) {
  std::vector<std::string> fields = splitText(text, sep);
  // Only one empty field is removed: "a;;" still gives "a" and an empty entry.
  if (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

std::string removeChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != c) out.push_back(ch);
  return out;
}

const std::string& fieldAt(const std::vector<std::string>& fields, std::size_t index) {
  // The shared empty string lets a reference be returned for a short row. Otherwise the reference
  // points into fields and is valid only as long as that vector is unchanged.
  static const std::string empty;
  return index < fields.size() ? fields[index] : empty;
}

long long leadingInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  // from_chars takes no plus sign, so the sign is read here and applied at the end.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::size_t digits_end = i;
  while (digits_end < text.size() && text[digits_end] >= '0' && text[digits_end] <= '9') ++digits_end;
  if (digits_end == i) return 0;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + digits_end, value);
  (void)ptr;
  // Digits are present at this point, so the error means overflow.
  if (ec != std::errc()) return 0;
  return negative ? -value : value;
}

double leadingDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Only digits or a point may start the number: no "inf", "nan" or hexadecimal forms.
  if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0;
  // A point needs a digit after it: ".5" is read as 0.5, but "." gives 0.
  if (text[i] == '.' && !(i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')) return 0;
  double value = 0;
  // Reading stops at the first character that cannot continue the number, so "5abc" gives 5 and
  // "1.44E+08" takes the exponent too.
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                   std::chars_format::general);
  (void)ptr;
  if (ec != std::errc()) return 0;
  return negative ? -value : value;
}

std::string formatPrecursorMz(double value) {
  // Room for the 309 integer digits of the largest double.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;  // inf or nan
  // The bound keeps the point and four decimals: in "1005.962800" the point is at 4, so trimming
  // stops at length 9 and leaves "1005.9628".
  std::size_t keep = text.size();
  while (keep > point + 5 && text[keep - 1] == '0') --keep;
  text.resize(keep);
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace trascon
