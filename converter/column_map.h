// Finds the columns of a result table by their header names. Search engines move columns
// between versions, so a fixed position is only the fallback when a name is absent.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace trascon {

using ColumnNames = std::initializer_list<std::string_view>;

// The cells of a row of the table: split at its tabs, double quotes dropped (which moves no tab).
std::vector<std::string> rowCells(std::string_view line);
// The cells of its header line, which a table saved as UTF-8 by a spreadsheet begins with a
// byte-order mark that belongs to no column name.
std::vector<std::string> headerCells(std::string_view line);

// Index of the first header cell equal to one of the names, tried in the order given;
// the fallback position when none is present.
int resolveColumn(const std::vector<std::string>& header, ColumnNames names, int fallback);
// Index of the first header cell beginning with prefix, or the fallback.
int resolveColumnByPrefix(const std::vector<std::string>& header, std::string_view prefix, int fallback);

}  // namespace trascon
