/*
 * Turns header cells into column indexes by exact or prefix comparison, case included.
 */
#include "column_map.h"

namespace trascon {

// An earlier name wins even when a later name's cell stands further left.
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
