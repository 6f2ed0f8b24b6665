#pragma once
// What a run did, gathered while it runs, and the closing summary made of it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "annotation/record_tally.h"
#include "run_report/run_hints.h"
#include "library/part_line.h"

namespace velmora {

struct FigureSettings;
struct GatheredRecord;

// A file the run wrote besides its output and log, as the closing summary names it.
struct WrittenFile {
  std::string label;  // "mzSpecLib", "Report", ...
  std::string path;
};

struct RunReport {
  bool stages_started = false;  // the path checks passed and the banner was printed
  bool finished = false;        // every stage succeeded
  bool outputs_discarded = false;  // stopped, or the input changed: the outputs were removed
  long long records_read = 0;   // as counted by the format check
  long long records_annotated = 0;
  long long records_rejected = 0;  // set aside into rejected_path (--skip-invalid)
  std::string rejected_path;
  long long records_faulty = 0;    // refused by the format check, which then stopped the run
  RecordTally totals;           // over the annotated records
  AssayTally assay;             // what the assay library took of them
  double seconds = 0.0;         // from the banner to the end of the last stage run
  // Where the format check's messages begin and end in the log, and the part line of a part
  // of a split library: what velmora-merge needs to join the parts' logs (--summary).
  int64_t check_log_begin = 0;  // offsets in the whole log
  int64_t check_log_end = 0;
  std::optional<PartLine> part;
  RunQuality quality;                 // over the annotated records
  std::string filtered_line;          // "Filtered: ..." when the run had quality filters
  std::vector<std::string> hints;     // the closing hints, "Hint: ..." lines
  std::string stop_message;           // the log's last message when a stage failed
  // The quality report's, when asked for: what the threads gather, and where it goes.
  const FigureSettings* figures = nullptr;
  std::function<void(const WrittenRecord&, const GatheredRecord&)> on_record;
  std::vector<WrittenFile> files;  // named after the output and the log, in this order
};

void addRecord(RunReport& report, const RecordTally& record);

// "Summary: ..." and the lines after it; `output_written` tells whether the output file exists,
// `log_path` is empty when no log file was written. Records "set aside" are those copied to
// the rejected file; records the run did not reach because it stopped are "not annotated".
// Why the run stopped before it annotated every record, as a clause ("the format check found 3
// faulty records; ..."); empty for a run that went to its end.
std::string stopReason(const RunReport& report, const std::string& output_path);

std::string summaryText(const RunReport& report, const std::string& output_path,
                        bool output_written, const std::string& log_path, long long log_messages);

}  // namespace velmora
