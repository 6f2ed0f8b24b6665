// The converter's one state object: paths, options, the spectrum index and the name tables.
#pragma once

#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversion_counts.h"
#include "mass_modifications.h"

namespace trascon {

class PeakListFile;

struct ConverterJob {
  // Command line.
  std::string input_path;
  std::string engine;  // "pglyco", "msfragger" or empty
  double score_threshold = 0;
  int annotate = 0;
  // Threads that convert rows at once; 0: every core the process may use.
  int threads = 0;
  // The options handed on to the annotator with their values (-r, -p, -t, --mzspeclib, --report).
  std::vector<std::string> annotator_options;
  // The installed data folder, where trascon_mods.txt is looked for after the working directory.
  std::string data_directory;
  // -o: the folder the library (and its annotated copy) is written to; empty: beside the table.
  std::string output_directory;
  // --spectra: the folder the spectrum files are looked for in; empty: beside the table.
  std::string spectra_directory;

  // Paths derived during the run.
  std::string mgf_directory;
  std::string output_path;
  std::string annotated_path;

  // Spectrum index: raw files by name, tried MGF endings, and where each scan starts.
  std::map<std::string, int> raw_file_index;
  std::map<int, std::string> mgf_suffixes;
  std::map<int, std::map<long long, int>> scan_file;
  std::map<int, std::map<long long, std::int64_t>> scan_position;

  // Every spectrum file the index tried, in the order tried.
  std::vector<MgfFileLookup> mgf_files_looked_for;
  // The mzML or mzXML file that serves a raw file, when one does; scan_position then holds each
  // scan's place in its index. Its reads take turns, so the threads may share it.
  std::map<int, std::shared_ptr<const PeakListFile>> peak_list_files;
  // One console line per raw file: the files that serve it, or the names looked for.
  std::vector<std::string> spectrum_file_lines;

  // Name tables.
  std::map<std::string, std::string> pglyco_glycan_codes;
  std::map<std::string, std::string> pglyco_mod_names;
  std::map<std::string, std::string> msfragger_fixed_mods;
  std::map<std::string, std::string> msfragger_substitutions;
  std::map<std::string, std::string> msfragger_glycan_units;
  std::map<int, std::string> glycan_order;
  int glycan_order_count = 0;
  // Modifications by mass: the user's rows are tried before the built-in ones.
  std::vector<MassModification> user_mass_mods;
  std::vector<MassModification> builtin_mass_mods;
  // Monoisotopic mass of each annotator glycan unit.
  std::map<std::string, double> glycan_unit_masses;

  // Glycan unit codes of the pGlyco header, by position in its list.
  std::map<int, std::string> glycan_units_by_column;

  // What became of the rows, and the modifications no table maps.
  ConversionCounts counts;
  UnknownModifications unknown_mods;

  // Where the converter's messages go; the console unless a test redirects them.
  std::ostream* console = &std::cout;
  // When set, the annotator is started from this path instead of being looked up.
  std::string annotator_program;
  // When set, told the number of table rows read so far after each row (the row progress).
  std::function<void(long long rows)> on_row;
};

}  // namespace trascon
