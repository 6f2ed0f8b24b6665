#pragma once
// The annotation pass: reads the library record by record, builds and matches the theoretical
// ions of each record and appends the annotated record to the output.

#include <cstddef>
#include <functional>

namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
class LibraryText;
class RejectedRecords;
struct RecordLines;
struct SpectrumRecord;
struct WrittenRecord;

// Told about every record once it is written (the progress line, the closing summary and the
// quality report).
using RecordWritten = std::function<void(const WrittenRecord&)>;

// With `rejected` (--skip-invalid) the records the check refused and those whose annotation
// fails are copied there instead of being annotated or stopping the run.
int annotateLibrary(AnnotatorContext& ctx, const LibraryText& library,
                    const RecordWritten& on_written = {}, RejectedRecords* rejected = nullptr);

// Fills a record from its lines: header fields, header lines and peaks.
void readRecordHeader(const RecordLines& lines, SpectrumRecord& r, AnnotatorContext& ctx,
                      size_t& peak_start);
void readRecordPeaks(const RecordLines& lines, size_t peak_start, SpectrumRecord& r);

// Everything between reading a record and writing it: interpretation, ions, matching, labels
// and statistics. 0 when a step that ends the run failed.
int annotateRecord(SpectrumRecord& r, AnnotatorContext& ctx, const RecordLines& lines,
                   size_t peak_start, PlainScratch& plain, GlycoScratch& glyco);

}  // namespace velmora
