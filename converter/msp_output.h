// A file the converter writes (the MSP library, the list of rows not written), written the
// guarded way of library/guarded_file.h: under "<path>.incomplete", made exclusively and never
// through a link, held with an advisory lock so that two runs never write one output, removed when
// SIGINT or SIGTERM stops the run or the conversion fails, and moved into place by finish() only
// when every write, the sync and the close succeeded: the path then holds a complete file or
// whatever it held before, never a cut one. Records are gathered and written in large pieces.
// Besides what that writer refuses, a temporary of several names (a second name of another
// file planted there) is refused rather than removed.
// An output that exists and is no regular file (/dev/null, a FIFO, a terminal) is written
// directly, as a temporary file beside it would make no sense.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "library/guarded_file.h"

namespace trascon {

struct MspRecord {
  std::string name_line;     // without "Name: "
  std::string comment_line;  // without "Comments: "
  long long peak_count = 0;
  std::string peak_text;     // peak lines, each ending in a newline
};

// The record's lines as the file holds them, with the empty line after them.
std::string mspRecordText(const MspRecord& record);

// Appended to the output path for the list of the table's rows that were not written.
inline constexpr std::string_view kNotWrittenSuffix = ".rows-not-written.tsv";

enum class OutputOpening { kOpen, kCannotCreate, kHeldByAnotherRun, kUnsafeTemporary };

class MspOutput {
 public:
  explicit MspOutput(const std::string& path);
  MspOutput(const MspOutput&) = delete;
  MspOutput& operator=(const MspOutput&) = delete;

  OutputOpening opening() const { return opening_; }
  bool isOpen() const { return file_.isOpen(); }
  // Appends one record's text; false once a write failed.
  bool write(std::string_view record_text);
  // Writes what is buffered, syncs, closes and moves the file into place; false (with the
  // temporary file removed) when any of it failed.
  bool finish();
  long long recordCount() const { return records_; }
  // Why the last write or the finish failed, as the system says it.
  const std::string& failure() const { return failure_; }
  // The file that could not be created or opened (the temporary one, or the path itself).
  const std::string& failedPath() const { return failed_path_; }

 private:
  bool flush();

  // Removes the temporary file unless finish() moved it into place.
  velmora::GuardedFile file_;
  OutputOpening opening_ = OutputOpening::kCannotCreate;
  std::string buffer_;
  std::string failure_;
  std::string failed_path_;
  long long records_ = 0;
};

// Reports an output that could not be created, is being written by another run, or could not be
// completely written.
void reportOutputOpenFailure(std::ostream& console, const MspOutput& output, const std::string& path);
void reportOutputWriteFailure(std::ostream& console, const MspOutput& output, const std::string& path);

}  // namespace trascon
