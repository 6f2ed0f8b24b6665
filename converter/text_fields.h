// Small text helpers shared by the table readers: splitting, quote removal, number reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trascon {

// Splits at every occurrence of sep; an empty text gives one empty field.
std::vector<std::string> splitText(std::string_view text, char sep);
// Like splitText, but a separator at the very end opens no further field.
std::vector<std::string> splitEntries(std::string_view text, char sep);
std::string removeChar(std::string_view text, char c);
// The field at index, or empty text when the row is shorter.
const std::string& fieldAt(const std::vector<std::string>& fields, std::size_t index);

// Optional sign and leading digits; 0 when there are none or the value does not fit.
long long leadingInteger(std::string_view text);
// Longest leading decimal number (sign, digits, point, exponent); 0 when none.
double leadingDecimal(std::string_view text);
// Fixed notation with six decimals, trailing zeros dropped down to four: a library search with
// a tight precursor tolerance needs the decimals that six significant digits would cut.
std::string formatPrecursorMz(double value);

bool startsWith(std::string_view text, std::string_view prefix);
bool contains(std::string_view text, std::string_view part);

}  // namespace trascon
