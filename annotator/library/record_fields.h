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

// The separator of a modification text's items: '/' when it holds one ("2/1,C,CAM/5,M,Ox"),
// else '(' ("2(1,C,CAM)(5,M,Ox)"), else none (the whole text is one item).
inline char modSeparator(std::string_view mods) {
  return mods.find('/') != std::string_view::npos   ? '/'
         : mods.find('(') != std::string_view::npos ? '('
                                                    : '\0';
}

// Calls visit(item) for every item of a modification text in order, empty pieces passed over.
template <class Visit>
void forEachModItem(std::string_view mods, Visit&& visit) {
  const char separator = modSeparator(mods);
  if (separator == '\0') {
    if (!mods.empty()) visit(mods);
    return;
  }
  size_t i = 0;
  while (i <= mods.size()) {
    size_t j = mods.find(separator, i);
    if (j == std::string_view::npos) j = mods.size();
    if (j > i) visit(mods.substr(i, j - i));
    i = j + 1;
  }
}

// The modification name of an item "position,residue,name" (a closing bracket ends it).
inline std::string_view modItemName(std::string_view item) {
  const std::string_view named = item.substr(0, item.find(')'));
  return named.substr(named.rfind(',') + 1);
}

// True when the line starts with a number and its second blank- or tab-separated token does too.
bool peakLineHasTwoNumbers(std::string_view line);

// The numbers of a peak line as most libraries write it: a plain decimal m/z (see
// readPlainDecimal), blanks or tabs, and a plain decimal intensity. Both read as leadingDouble
// reads the line and its second token; `rest` is where the text after the intensity begins.
// False for any other line, which the general readers take.
struct PlainPeakLine {
  double mz = 0.0, intensity = 0.0;
  size_t rest = 0;
};
bool readPlainPeakLine(std::string_view line, PlainPeakLine& peak);

// The length, with its line feed, of the peak line that begins `text` when it is a common one
// that passes the peak-line checks at a glance: a digit, digits and points up to a blank or tab,
// a digit after the blanks and tabs, and neither a quote nor a carriage return before the line
// feed (or the end of the text). 0 for any other line, which the checks read in full.
size_t glancedPeakLineLength(std::string_view text);

// A peak line from its second blank- or tab-separated token on (empty when there is none).
// Readers take the number it begins with, which ends at the token's end anyway.
std::string_view fromSecondToken(std::string_view line);

}  // namespace velmora
