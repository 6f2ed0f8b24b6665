/*
 * Loads the dictionaries of a run into LoadedTables and logs what stops them. loadDictionaries has
 * loadElementTable read and check element_mw.txt and build the symbol registry and isotope data;
 * it then enters the built-in rows, adds the user's modifications from mod_added.txt and has the
 * two chemistry builders parse the texts. The order matters, since parsing needs the registry and
 * the user's rows have to be in before it. Both loaders return 1 on success and 0 on failure, and
 * after a 0 the tables may be partly filled.
 */
#include "chemistry/dictionaries.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "chemistry/builtin_tables.h"
#include "chemistry/chemistry.h"
#include "chemistry/glyco_chemistry.h"
#include "chemistry/loaded_tables.h"
#include "core/run_context.h"

namespace velmora {

namespace {

// Largest number of element symbols; the rest of the registry is kept for symbols that only
// appear in formula texts.
constexpr int kMaxTableSymbols = kMaxSymbols - 8;

void stripCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Splits at tabs; runs of tabs are one separator and empty fields do not count.
std::vector<std::string_view> splitTabs(std::string_view line) {
  // The fields are views into line and hold only while its text is unchanged. An empty column
  // vanishes and moves the later ones left, so a row with one empty column out of six has five
  // fields and is refused by the caller.
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == '\t') ++i;
    if (i >= line.size()) break;
    size_t j = line.find('\t', i);
    if (j == std::string_view::npos) j = line.size();
    fields.push_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Succeeds when the whole trimmed field is one number: "12" reads as an int but "12.0" does not,
// because from_chars stops at the point and ptr falls short of end. For floating types "inf" and
// "nan" do parse, so isfinite turns them away.
template <class T>
bool readNumber(std::string_view field, T& value) {
  field = trim(field);
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, value);
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return false;
  return ec == std::errc() && ptr == end;
}

bool isBlank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// How far the abundances of an element may add up away from 1.
constexpr double kAbundanceSumTolerance = 1e-3;

// Returns 0 so that a loader can report and give up in one statement; the 0 of elementError reads
// as false in elementTableComplete.
int elementLineError(Diagnostics& diagnostics, int line_number, const char* what) {
  diagnostics.message_builder << "! element_mw.txt line " << line_number << ": " << what << ".\n";
  logFailure(diagnostics, "");
  return 0;
}

int elementError(Diagnostics& diagnostics, const std::string& what) {
  diagnostics.message_builder << "! element_mw.txt: " << what << ".\n";
  logFailure(diagnostics, "");
  return 0;
}

// The elements of peptides and glycans each with their isotopes, the abundances of each adding
// up to 1, and the pseudo-elements of the labels with one row each.
bool elementTableComplete(Diagnostics& diagnostics, const ElementTable& table) {
  for (const char* symbol : {"H", "C", "N", "O", "S", "P"})
    if (!table.element_isotope_count.count(symbol))
      return elementError(diagnostics, std::string("no row for ") + symbol +
                                   "; H, C, N, O, S and P are needed");
  // This covers the pseudo-elements as well, so their single row needs an abundance within 0.001
  // of 1. A sum of 0.9995 passes, 0.998 does not.
  for (const auto& [symbol, abundances] : table.element_isotope_abundance) {
    double sum = 0.0;
    for (const auto& [row, abundance] : abundances) sum += abundance;
    if (std::fabs(sum - 1.0) > kAbundanceSumTolerance)
      return elementError(diagnostics, "the abundances of " + symbol + " add up to " +
                                   std::to_string(sum) + ", not 1");
  }
  // Without them iTRAQ and TMT would weigh nothing and every label ion be wrong.
  for (const auto& [symbol, group] : {std::pair{"Zz", "iTRAQ"}, std::pair{"Zy", "TMT"}}) {
    const auto it = table.element_isotope_count.find(symbol);
    if (it == table.element_isotope_count.end())
      return elementError(diagnostics, std::string("no row for ") + symbol + ", the " + group +
                                           " label group; the label pseudo-elements Zz and Zy are needed");
    if (it->second != 1)
      return elementError(diagnostics, std::string("the label pseudo-element ") + symbol +
                                   " has " + std::to_string(it->second) + " rows, not 1");
  }
  return true;
}

}  // namespace

// The working directory comes first, so a file there hides the installed one of the same name.
// Returns the path opened, with the stream ready to read, or an empty string when no file opens.
// If the working directory cannot be determined, the bare name is returned instead of a full path.
std::string openDataFile(const RunSettings& settings, const std::string& name, std::ifstream& in) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error) / name;
  in.open(name);
  if (in.is_open()) return error ? name : here.string();
  if (settings.data_directory.empty()) return {};
  in.clear();
  const std::string installed = settings.data_directory + "/" + name;
  in.open(installed);
  return in.is_open() ? installed : std::string();
}

std::string dataFileMissing(const RunSettings& settings, const std::string& name) {
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  std::string text = "! " + name + " cannot open: looked in the working directory";
  if (!error) text += " (" + here + ")";
  if (!settings.data_directory.empty()) text += " and in " + settings.data_directory;
  return text + ".\n";
}

int loadElementTable(const RunSettings& settings, LoadedTables& tables, Diagnostics& diagnostics) {
  std::ifstream in;
  tables.element_file = openDataFile(settings, "element_mw.txt", in);
  if (tables.element_file.empty()) {
    logFailure(diagnostics, dataFileMissing(settings, "element_mw.txt"));
    return 0;
  }
  ElementTable& table = tables.elements;
  std::string line;
  std::getline(in, line);  // header
  int line_number = 1;
  while (std::getline(in, line)) {
    ++line_number;
    stripCarriageReturn(line);
    if (isBlank(line)) continue;
    if (line.size() > 1999) return elementLineError(diagnostics, line_number, "line longer than 1999 characters");
    const auto fields = splitTabs(line);
    if (fields.size() < 6)
      return elementLineError(diagnostics, line_number, "expected six tab-separated fields");
    const std::string symbol(trim(fields[2]));
    if (symbol.empty() || symbol.size() > 9)
      return elementLineError(diagnostics, line_number, "element symbol must have 1 to 9 characters");
    int atomic = 0, mass_number = 0;
    double mass = 0.0, weight = 0.0, abundance = 0.0;
    if (!readNumber(fields[0], atomic) || !readNumber(fields[1], mass_number) ||
        !readNumber(fields[3], mass) || !readNumber(fields[4], weight) ||
        !readNumber(fields[5], abundance))
      return elementLineError(diagnostics, line_number, "a number does not read");
    if (mass <= 0.0 || abundance <= 0.0)
      return elementLineError(diagnostics, line_number, "the mass and the abundance must be above 0");
    // Rows of a symbol are numbered from 0 in file order, and compositionMass uses row 0. The
    // isotope meant for monoisotopic masses must therefore come first in the file: a second "C"
    // row gets row 1 and raises the count to 2.
    auto [count_it, is_new] = table.element_isotope_count.try_emplace(symbol, 0);
    if (is_new) table.element_symbols[symbol] = symbol;
    const int row = count_it->second++;
    table.element_isotope_mass[symbol][row] = mass;
    table.element_isotope_abundance[symbol][row] = abundance;
    table.element_mass_number[symbol][row] = mass_number;
  }
  if (!elementTableComplete(diagnostics, table)) return 0;
  // The limit is 40 - 8 = 32 symbols, which leaves eight ids of a Composition for symbols that
  // occur in formula texts alone.
  if (static_cast<int>(table.element_symbols.size()) > kMaxTableSymbols) {
    diagnostics.message_builder << "! element_mw.txt holds " << table.element_symbols.size()
                        << " element symbols; at most " << kMaxTableSymbols << " are supported.\n";
    logFailure(diagnostics, "");
    return 0;
  }
  tables.table_hydrogen_mass = 0.0;
  if (auto it = table.element_isotope_mass.find("H"); it != table.element_isotope_mass.end())
    tables.table_hydrogen_mass = it->second[0];
  // These steps build on one another: the calculator is prepared from the registry, and the
  // first-isotope shifts come from the calculator.
  buildSymbolRegistry(table, tables.symbols);
  prepareIsotopeCalculator(table, tables.symbols, tables.isotope_calculator);
  tables.first_isotope = firstIsotopeShifts(tables.isotope_calculator);
  tables.hydrogen_symbol = internSymbol(tables.symbols, "H");
  return 1;
}

int loadDictionaries(const RunSettings& settings, LoadedTables& tables, Diagnostics& diagnostics) {
  if (settings.verbose) std::fputs("Read formula:", stdout);
  if (!loadElementTable(settings, tables, diagnostics)) return 0;
  fillBuiltinTables(tables);

  std::ifstream in;
  tables.mod_file = openDataFile(settings, "mod_added.txt", in);
  if (tables.mod_file.empty()) {
    logFailure(diagnostics, dataFileMissing(settings, "mod_added.txt"));
    return 0;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    stripCarriageReturn(line);
    // An empty line ends the list, and what follows it is not read. A line of spaces is not empty:
    // it fails the tab test below and is reported and skipped.
    if (line.empty()) break;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      diagnostics.message_builder << "! mod_added.txt line " << line_number
                          << " has no tab between name and formula; skipped.\n";
      logMessage(diagnostics, "");
      continue;
    }
    // Text after a second tab is ignored. Neither name nor formula is trimmed, so a stray space
    // becomes part of it.
    const size_t second = line.find('\t', tab + 1);
    std::string name = line.substr(0, tab);
    std::string formula = line.substr(tab + 1, second == std::string::npos ? std::string::npos
                                                                           : second - tab - 1);
    // A name already present keeps its formula, be it built in or from an earlier line, and no
    // line number is recorded for the refused row. The name is copied here, not moved, because the
    // next call still needs it.
    if (tables.mod_formulas.try_emplace(name, std::move(formula)).second)
      tables.mod_added_lines.emplace(std::move(name), line_number);
  }
  // Runs after the user's rows are in, so that the parsed modifications include them.
  buildChemistry(tables, tables.chemistry);
  buildGlycoChemistry(tables, tables.glyco_chemistry);
  // A record's glycan rows are made of the unit formulas, all parsed above, or are the
  // placeholder "G:<position>": with its two symbols registered too, a record's formulas are
  // parsed against the registry as it stands, shared by every thread.
  internSymbol(tables.symbols, "G");
  internSymbol(tables.symbols, ":");
  if (settings.verbose) std::fputs("done\n", stdout);
  return 1;
}

}  // namespace velmora
