#pragma once
// The little the page's writers share: escaping of every text that comes from the library, and
// numbers formatted for the page.

#include <string>
#include <string_view>

namespace velmora {

// The text with &, <, >, " and ' written as character references, fit for element content and
// quoted attribute values alike.
std::string escaped(std::string_view text);
// printf-style formatting of one number ("%.1f" ...).
std::string number(const char* format, double value);
// The value with `decimals` decimals, with no sign when it rounds to zero ("0.0", not "-0.0").
std::string decimalText(double value, int decimals);

}  // namespace velmora
