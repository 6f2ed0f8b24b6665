#pragma once
// The dictionaries of a run as loaded from the built-in tables and the data files, and the
// same tables as compositions.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "chemistry/chemistry.h"
#include "chemistry/composition.h"
#include "chemistry/element_table.h"
#include "chemistry/first_isotope_shifts.h"
#include "chemistry/glyco_chemistry.h"
#include "chemistry/isotope_envelope.h"

namespace velmora {

// Every dictionary, as loaded from the built-in tables and the data files. Filled before the
// first record; the annotation of plain records reads only `chemistry`, which is const then.
struct LoadedTables {
  std::map<std::string, std::string> residue_formulas;
  std::map<std::string, std::string> mod_formulas;
  std::map<std::string, int> mod_added_lines;  // names mod_added.txt added, with their line
  std::map<std::string, std::string> glycan_unit_formulas;
  std::map<std::string, std::map<std::string, std::string>> side_chain_formulas;
  std::map<std::string, std::string> single_loss_labels;
  std::map<std::string, std::map<std::string, std::string>> loss_labels_by_key;
  std::map<std::string, std::string> double_loss_labels;
  std::map<std::string, std::string> tracked_mod_patterns;
  std::map<std::string, double> tmt_reporters;
  std::map<std::string, double> tmt_reporters_h;
  std::map<std::string, double> itraq_reporters;
  std::map<std::string, double> itraq_reporters_h;
  ElementTable elements;
  // The data files the tables were read from (absolute paths), as a run names them.
  std::string element_file, mod_file;
  double table_hydrogen_mass = 0.0;  // row-0 mass of H in the element table
  std::map<int32_t, std::string> glycan_codes;
  int32_t glycan_code_count = 0;
  std::map<std::string, std::string> oxonium_formulas;
  std::map<std::string, std::string> oxonium_formulas_2;
  std::map<std::string, int32_t> glyco_formula_set;
  std::map<std::string, std::string> y_ion_labels;

  // Formula texts as compositions: the symbol registry and a cache of parsed texts.
  SymbolRegistry symbols;
  std::unordered_map<std::string, Composition> composition_cache;
  IsotopeCalculator isotope_calculator;
  FirstIsotopeShifts first_isotope;  // of the calculator's elements, for the isotope pre-filter
  int hydrogen_symbol = -1;  // registry id of "H", for the charge hydrogens

  // Every table as compositions, made once the dictionaries are loaded.
  Chemistry chemistry;
  GlycoChemistry glyco_chemistry;
};

// Composition of a formula text, parsed once per distinct text.
const Composition& compositionOf(LoadedTables& tables, const std::string& formula);

}  // namespace velmora
