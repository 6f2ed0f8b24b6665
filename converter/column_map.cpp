/*
 * Splits the lines of a tab-separated table into cells and looks up column positions in its
 * header.
 */
#include "column_map.h"

#include "text_fields.h"

namespace trascon {

std::vector<std::string> rowCells(std::string_view line) { return splitText(removeChar(line, '"'), '\t'); }

std::vector<std::string> headerCells(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  return rowCells(line);
}

// The names are the outer loop, so an earlier name wins over a column further left: names A, B on
// header B, A give 1. The fallback is not compared with the header's size.
int resolveColumn(const std::vector<std::string>& header, ColumnNames names, int fallback) {
  for (std::string_view name : names)
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
  return fallback;
}

int resolveColumnByPrefix(const std::vector<std::string>& header, std::string_view prefix, int fallback) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i].starts_with(prefix)) return static_cast<int>(i);
  return fallback;
}

}  // namespace trascon
