#pragma once
// Small readers of the fields of MSP record lines, shared by the format check and the reader.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// An empty line ends the peaks of a record (a lone carriage return counts as empty).
inline bool isEmptyLine(std::string_view line) { return line.empty() || line == "\r"; }

// The modification text after the first " Mods=" of a Comment line, up to the next blank or
// the end of the line; false when the line has no " Mods=".
bool modsFromComment(std::string_view comment, std::string& mods);

// The items of a modification text split at the separator; empty segments are skipped.
std::vector<std::string> splitModItems(std::string_view mods, char separator);

// True when the line starts with a number and its second blank- or tab-separated token does too.
bool peakLineHasTwoNumbers(std::string_view line);

// A peak line from its second blank- or tab-separated token on (empty when there is none).
// Readers take the number it begins with, which ends at the token's end anyway.
std::string_view fromSecondToken(std::string_view line);

}  // namespace velmora
