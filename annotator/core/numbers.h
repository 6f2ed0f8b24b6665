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

// printf-style fixed notation with the given number of decimals ("%.4f" and the like).
std::string formatFixed(double value, int decimals);
// The same, appended to `out`.
void appendFixed(std::string& out, double value, int decimals);

}  // namespace velmora
