#pragma once
// The annotated records as written, and the output library they go to.

#include <cstdint>
#include <string>
#include <string_view>

#include "library/output_file.h"

namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
struct SpectrumRecord;

// The record as written: header lines, annotated peak lines, an empty line; appended to `out`.
// The labels come from `plain` or else `glyco`, the scratch of the path that annotated the
// record.
void formatRecord(const SpectrumRecord& r, std::string& out, const PlainScratch* plain,
                  std::string_view unit, const GlycoScratch* glyco);
// The record's Comment line with its statistics, as written.
std::string writtenCommentLine(const SpectrumRecord& r);

// The output library, opened once for the run under its temporary name and moved into place by
// close(). Every record is written whole; when a write fails the file is cut back to the
// records before it.
class OutputLibrary {
 public:
  OutputLibrary() = default;
  OutputLibrary(const OutputLibrary&) = delete;
  OutputLibrary& operator=(const OutputLibrary&) = delete;

  bool open(const std::string& path);
  bool openDescriptor(int fd) { return file_.openDescriptor(fd); }
  // Writes a record made by formatRecord (whose Name line is `name_line_number`); 0 (with a
  // message in the log) when it cannot be written.
  int write(std::string_view record_text, int64_t name_line_number, AnnotatorContext& ctx);
  // Whether records are written as gzip members; then writeMembers takes them so made.
  bool compresses() const { return file_.compresses(); }
  int writeMembers(std::string_view members, int64_t name_line_number, AnnotatorContext& ctx);
  // 0 (with a message in the log) when the file cannot be closed cleanly.
  int close(AnnotatorContext& ctx);
  // Removes what was written (a run that was stopped).
  void discard() { file_.discard(); }
  bool heldByAnotherRun() const { return file_.heldByAnotherRun(); }

 private:
  int written(bool ok, int64_t name_line_number, AnnotatorContext& ctx);
  OutputFile file_;
};

}  // namespace velmora
