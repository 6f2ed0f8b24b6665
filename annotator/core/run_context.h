#pragma once
// The ground of a run: its settings (read-only once records are read) and its diagnostics.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/record_filters.h"
#include "core/assay_settings.h"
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
  AssaySettings assay;         // --assay-library and its options
  int32_t verbose = 1;
  // --skip-invalid: faulty records are set aside into <output>.rejected.msp, the rest annotated.
  bool skip_invalid = false;
  // --stats: the per-record table (empty: not written).
  std::string stats_path;
  // The quality filters; records that fail one go to <output>.filtered.msp.
  RecordFilters filters;
  // The matching tolerance (-r): its number, ppm or Da, and the windows searches look in.
  Tolerance tolerance;
  std::string tolerance_unit = "ppm";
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

// Appends a diagnostic to the log through the message builder.
void logMessage(Diagnostics& ctx, std::string_view text);
// Same, and marks the run as failed.
void logFailure(Diagnostics& ctx, std::string_view text);

// Moves the log's text into the log file, when the run has one, so that memory does not grow
// with the messages.
void spillLog(Diagnostics& ctx);
// The length of the whole log: what went to the log file and what is still in `log`.
inline int64_t logEnd(const Diagnostics& ctx) {
  return ctx.log_spilled + static_cast<int64_t>(ctx.log.size());
}
// Every line of the whole log, in order, with the offset where it begins (the file's part is
// read back in pieces).
void forEachLogLine(const Diagnostics& ctx,
                    const std::function<void(std::string_view line, int64_t offset)>& visit);

}  // namespace velmora
