#pragma once
// The state of a whole run in three parts: the settings, the loaded tables and the
// diagnostics. Filled at start; while records are annotated only the diagnostics change
// (and, on the glycopeptide path, the glycan rows of mod_formulas and the formula cache).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chemistry/chemistry.h"
#include "chemistry/composition.h"
#include "chemistry/element_table.h"
#include "chemistry/glyco_chemistry.h"
#include "chemistry/isotope_envelope.h"
#include "core/tolerance.h"

namespace velmora {

// What the command line and the fixed constants set: read-only once the run starts.
struct RunSettings {
  std::string input_path;
  std::string output_path;
  // With the output "-": the descriptor of the standard output the library is written to (the
  // console's standard output then goes to standard error).
  int library_output_fd = -1;
  std::string mzspeclib_path;  // --mzspeclib: the library also in mzSpecLib 1.0 (empty: not)
  int32_t verbose = 1;
  // --skip-invalid: faulty records are set aside into <output>.rejected.msp, the rest annotated.
  bool skip_invalid = false;
  int32_t ppm_scale = 1000000;
  std::string tolerance_unit = "ppm";
  double tolerance = 20.0;
  int32_t use_ppm = 1;
  double isotope_ratio_limit = 0.0;
  double minus_co_plus_h = 0.0;
  double water_mass = 0.0;
  double ammonia_mass = 0.0;
  double water_ammonia_mass = 0.0;
  double hydrogen_mass = 0.0;
  double co_mass = 0.0;
  double electron_mass = 0.0;
  // Folder of the installed data files, looked in when the working directory lacks one.
  std::string data_directory;
  // Threads that check and annotate records (-t); the output is the same for every count.
  int threads = 1;

  Tolerance window() const { return Tolerance{tolerance, use_ppm != 0, static_cast<double>(ppm_scale)}; }
};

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
  int hydrogen_symbol = -1;  // registry id of "H", for the charge hydrogens

  // Every table as compositions, made once the dictionaries are loaded.
  Chemistry chemistry;
  GlycoChemistry glyco_chemistry;
};

// The run's status and its diagnostic log (printed once at the end; with a log file, written
// there as it grows).
struct Diagnostics {
  std::string log;
  // Once the run has its log file (the descriptor belongs to the run's LogFile), spillLog moves
  // the text of `log` there: `log_spilled` bytes of the log come before the text now in `log`.
  int log_fd = -1;
  int64_t log_spilled = 0;
  bool log_spill_failed = false;
  // Lines for standard output that annotating a record made, put out in record order.
  std::string console_text;
  std::ostringstream message_builder;
  std::string message_text;
  int32_t ok = 1;
  int64_t line_number = 0;
  // The part of the log that the console leaves out (the format check's messages beyond its
  // first faulty records), and how many records those messages name.
  int64_t console_cut_begin = 0;  // offsets in the whole log (logEnd)
  int64_t console_cut_end = 0;
  long long records_cut = 0;
};

struct AnnotatorContext : RunSettings, LoadedTables, Diagnostics {};

// The contexts of the threads that check and annotate records, kept from the check to the
// annotation: each holds the run's settings and a copy of its tables (the glycopeptide path
// changes its own), with diagnostics of its own. A thread makes its context when it first needs
// one, so that the copies are made side by side.
class ThreadContexts {
 public:
  explicit ThreadContexts(const AnnotatorContext& run) : run_(run) {}
  // Room for `threads` contexts; called before the threads start.
  void reserve(size_t threads) {
    if (contexts_.size() < threads) contexts_.resize(threads);
  }
  // The context of thread `thread` (below the reserved count); only that thread calls this.
  AnnotatorContext& of(size_t thread);

 private:
  const AnnotatorContext& run_;
  std::vector<std::unique_ptr<AnnotatorContext>> contexts_;
};

// Appends a diagnostic to the log through the message builder.
void logMessage(AnnotatorContext& ctx, std::string_view text);
// Same, and marks the run as failed.
void logFailure(AnnotatorContext& ctx, std::string_view text);

// Moves the log's text into the log file, when the run has one, so that memory does not grow
// with the messages.
void spillLog(AnnotatorContext& ctx);
// The length of the whole log: what went to the log file and what is still in `log`.
inline int64_t logEnd(const AnnotatorContext& ctx) {
  return ctx.log_spilled + static_cast<int64_t>(ctx.log.size());
}
// Every line of the whole log, in order, with the offset where it begins (the file's part is
// read back in pieces).
void forEachLogLine(const AnnotatorContext& ctx,
                    const std::function<void(std::string_view line, int64_t offset)>& visit);

// Composition of a formula text, parsed once per distinct text.
const Composition& compositionOf(AnnotatorContext& ctx, const std::string& formula);

}  // namespace velmora
