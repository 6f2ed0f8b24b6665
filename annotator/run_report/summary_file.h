#pragma once
// The figures of a run in a small text file beside its output, <output>.summary (--summary):
// what the closing summary counts, the sizes of the files the run left, where the format
// check's messages stand in its log and the part line of its input. velmora-merge joins the
// parts of a split library with them and prints their closing summary; a workflow or a lab
// notebook keeps it as the run's provenance: the program's version and revision, the command,
// the files read and the settings. One "key value" line each, after the line
// "velmora-summary 1"; control characters and backslashes in a value are written as \xHH and \\.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/record_tally.h"
#include "core/record_filters.h"
#include "library/part_line.h"
#include "run_report/run_hints.h"

namespace velmora {

struct AnnotatorContext;
class OutputFile;
struct RunReport;

// Where a run's results come from.
struct RunProvenance {
  std::string version;       // "3.2.6"
  std::string revision;      // the git revision of the build, empty outside a checkout
  std::string command;       // the command line, quoted for a POSIX shell
  std::string started;       // UTC, as 2027-01-02T21:20:03Z
  std::string input, output;               // absolute paths
  std::string element_file, mod_file;      // the data files read, absolute
  int threads = 0;
  std::string mzspeclib, report, assay_library;  // absolute paths, empty without the option
};

struct RunFigures {
  RunProvenance provenance;
  bool finished = false;
  std::string tolerance;  // as the banner shows it: "20 ppm", "0.4 Da"
  bool skip_invalid = false;
  std::optional<PartLine> part;
  long long records_read = 0;
  long long records_annotated = 0;
  long long records_rejected = 0;
  RecordTally totals;
  double seconds = 0.0;
  long long output_bytes = 0;
  std::string output_fingerprint;  // fileFingerprint of the output as the run left it
  std::string log_fingerprint;       // of <output>.log, empty without one
  std::string rejected_fingerprint;  // of <output>.rejected.msp, empty without one
  long long log_bytes = 0;
  long long check_log_begin = 0;  // the format check's messages in the log: [begin, end)
  long long check_log_end = 0;
  long long rejected_bytes = 0;
  // What the hints and the filtered line are made of, and the filters that made it.
  RunQuality quality;
  RecordFilters filters;
  std::string stats_path;  // the per-record table (--stats), empty without
  long long stats_bytes = 0;
  long long filtered_bytes = 0;
};

std::string summaryPath(const std::string& output_path);

std::string summaryFileText(const RunFigures& figures);
// False, with the reason in `error`, when a line is missing, repeated, unknown or malformed.
bool readSummaryFile(std::string_view text, RunFigures& figures, std::string& error);

// Writes <output>.summary into `file` (made with the run's other files) for the run that
// `report` describes, once its other files are in place (`succeeded`: the run's status), and
// moves it into place; false (with the reason in file.error()) when that fails.
bool writeSummaryFile(OutputFile& file, const AnnotatorContext& ctx, const RunReport& report,
                      const RunProvenance& provenance, const std::string& tolerance,
                      bool succeeded);

// The arguments as one command line a POSIX shell reads back: "Velmora 'my lib.msp' out.msp".
std::string shellCommand(const std::vector<std::string>& words);

}  // namespace velmora
