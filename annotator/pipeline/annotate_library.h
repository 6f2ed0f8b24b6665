#pragma once
// The annotation pass: the library cut into pieces of whole records, the records of each piece
// annotated by one of the run's threads, and the annotated records written in library order.
// Output, log and console are the same for every number of threads.

#include <cstddef>
#include <functional>
#include <string>

namespace velmora {

struct AnnotatorContext;
struct FigureSettings;
struct GatheredRecord;
struct GlycoScratch;
struct PlainScratch;
class LibraryText;
class OutputFile;
class RejectedRecords;
class ThreadContexts;
class WorkerThreads;
struct RecordLines;
struct SpectrumRecord;
struct WrittenRecord;

// Where the records that fail a quality filter are written.
std::string filteredPath(const std::string& output_path);

// Told about every record once it is written, in library order (the progress line, the closing
// summary and the quality report), with the quality report's figures when the run gathers
// them, which the thread that annotated the record made.
using RecordWritten = std::function<void(const WrittenRecord&, const GatheredRecord*)>;

// The files the annotated records go to, opened by the caller (every file of a run is made
// before its stages start): the library, and the mzSpecLib file, the per-record table and the
// filtered records when there are (null or not open: none). The driver moves them into place
// when the pass ends, with the same records in each, or removes them (`discarded`) when the run
// was stopped, its input changed or no record was annotated.
struct RecordFiles {
  OutputFile& library;
  OutputFile* mzspeclib = nullptr;
  OutputFile* stats = nullptr;
  OutputFile* filtered = nullptr;
  OutputFile* assay = nullptr;  // the assay library
  bool discarded = false;
};

// With `rejected` (--skip-invalid) the records the check refused and those whose annotation
// fails are copied there instead of being annotated or stopping the run. With `figures` the
// threads gather the quality report's figures of every record they annotate. `contexts`
// (optional) holds the threads' contexts that the format check made, `workers` (optional) the
// run's threads, which the pool works on.
int annotateLibrary(AnnotatorContext& ctx, const LibraryText& library, RecordFiles& files,
                    const RecordWritten& on_written = {}, RejectedRecords* rejected = nullptr,
                    const FigureSettings* figures = nullptr, ThreadContexts* contexts = nullptr,
                    WorkerThreads* workers = nullptr);

// Everything between reading a record and writing it: interpretation, ions, matching, labels
// and statistics. 0 when a step that ends the run failed.
int annotateRecord(SpectrumRecord& r, AnnotatorContext& ctx, const RecordLines& lines,
                   size_t peak_start, PlainScratch& plain, GlycoScratch& glyco);

}  // namespace velmora
