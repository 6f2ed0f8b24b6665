#pragma once
// The annotation pass: reads the library record by record, builds and matches the theoretical
// ions of each record and appends the annotated record to the output.

#include <cstddef>

namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
class LibraryText;
struct RecordLines;
struct SpectrumRecord;

int annotateLibrary(AnnotatorContext& ctx, const LibraryText& library);

// Fills a record from its lines: header fields, header lines and peaks.
void readRecordHeader(const RecordLines& lines, SpectrumRecord& r, AnnotatorContext& ctx,
                      size_t& peak_start);
void readRecordPeaks(const RecordLines& lines, size_t peak_start, SpectrumRecord& r);

// Everything between reading a record and writing it: interpretation, ions, matching, labels
// and statistics. 0 when a step that ends the run failed.
int annotateRecord(SpectrumRecord& r, AnnotatorContext& ctx, const RecordLines& lines,
                   size_t peak_start, PlainScratch& plain, GlycoScratch& glyco);

}  // namespace velmora
