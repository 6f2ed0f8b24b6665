#include "pipeline/annotate_library.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/assay_library.h"
#include "annotation/glyco_annotation.h"
#include "annotation/mzspeclib_writer.h"
#include "annotation/plain_annotation.h"
#include "annotation/record_quality.h"
#include "annotation/record_budget.h"
#include "annotation/record_tally.h"
#include "annotation/record_writer.h"
#include "annotation/stats_table.h"
#include "chemistry/annotator_context.h"
#include "core/ordered_pool.h"
#include "core/stop_signal.h"
#include "ions/glycan_compositions.h"
#include "ions/glyco_ions.h"
#include "ions/interpretation.h"
#include "ions/observed_register.h"
#include "ions/plain_ions.h"
#include "library/library_text.h"
#include "library/output_file.h"
#include "library/record_lines.h"
#include "library/record_pieces.h"
#include "library/record_reader.h"
#include "library/rejected_records.h"
#include "library/spectrum_record.h"
#include "report_figures/record_figures.h"

namespace velmora {

namespace {

// Records between two looks at the input file's size and modification time.
constexpr long long kRecordsBetweenInputLooks = 512;
// A piece of the library is annotated by one thread at a time: at most this large, so that
// the threads stay busy to the end and the pieces in flight (with their annotated texts) stay
// small beside the library; handing a piece over costs about as much as a record.
constexpr size_t kPieceBytes = size_t{64} << 10;
// Pieces that may be waiting, in work or done but not yet written, per thread: this bounds
// the memory of the records in flight.
constexpr size_t kPiecesPerThread = 4;
// The mapped pages of the library that the pieces written have passed are given back in steps
// of this size.
constexpr size_t kDropBytes = size_t{4} << 20;

// The match records of a record's path.
struct MatchRecords {
  PlainScratch plain;
  GlycoScratch glyco;
};

// A record in annotation: its lines, the record and its match records. A thread reuses its own
// from record to record, so that what it works on stays in its caches.
struct RecordState {
  RecordLines lines;
  SpectrumRecord record;
  MatchRecords match;
};

// What the writer needs of a record annotated by a thread: where its texts end in the piece's
// texts, its status and counts, and where its report figures are.
struct RecordWork {
  std::string_view raw;  // the record as in the library, for the rejected records
  int64_t name_line_number = 0;
  bool refused = false;  // refused by the format check: set aside, not annotated
  int annotated = 0;
  int ok = 1;
  RecordTally tally;
  RecordQuality quality;
  bool filtered = false;  // failed a quality filter: its text goes to the filtered file
  int32_t figures = -1;  // in the piece's figures, when gathered
  bool carried_labels = false;  // its peaks were read with annotations, which the labels join
  size_t log_end = 0, console_end = 0, text_end = 0, standard_end = 0, stats_end = 0, bins_end = 0;
  size_t assay_end = 0;
  AssayTally assay;
};

struct AnnotatedPiece {
  RecordPiece piece;
  std::vector<RecordWork> records;  // reused; the first `count` are this piece's
  size_t count = 0;
  // The texts of the piece's records one after the other: diagnostics, console lines, the
  // records as written, their mzSpecLib blocks and their rows of the per-record table (without
  // the record number).
  std::string log, console, text, standard, stats;
  std::string assay;  // their rows of the assay library
  std::vector<uint8_t> error_bins;  // of the records' b and y label deviations
  PieceFigures figures;  // of the annotated records, for the quality report
};

// The texts of a piece's records, as AnnotatedPiece holds them.
struct PieceTexts {
  std::string text, standard, stats, assay;
};

// What one thread of the run reads and changes besides its context.
struct ThreadShare {
  AnnotatorContext* ctx = nullptr;
  RecordState state;
  ThreadFigures figures;
  // A thread writes a piece's texts here and copies them into the piece when it is done: the
  // many short appends of a record's text then go to memory in this thread's cache, not to the
  // piece's, which the writer and other threads had last.
  PieceTexts texts;
};

// What every thread reads of the run.
struct PieceAnnotator {
  const std::vector<long long>* refused;
  bool standard;
  bool stats;  // rows of the per-record table
  const FigureSettings* figures;  // gathered when the run writes a report
  bool assay;  // rows of the assay library
  bool alone;  // the run's only thread

  void annotate(RecordWork& s, RecordState& state, AnnotatedPiece& piece, ThreadShare& thread) const {
    AnnotatorContext& ctx = *thread.ctx;
    SpectrumRecord& r = state.record;
    // A fresh record that keeps the room of the last one for its lines and peaks.
    std::vector<std::string_view> header_lines = std::move(r.header_lines);
    std::vector<Peak> peaks = std::move(r.peaks);
    r = SpectrumRecord{};
    header_lines.clear();
    peaks.clear();
    r.header_lines = std::move(header_lines);
    r.peaks = std::move(peaks);
    MatchRecords& m = state.match;
    const PlainScratch* plain = nullptr;
    const GlycoScratch* glyco = nullptr;
    size_t peak_start = 0;
    readRecordHeader(state.lines, r, ctx, peak_start);
    s.name_line_number = r.name_line_number;
    s.filtered = false;
    s.carried_labels = false;
    s.assay = AssayTally{};
    ctx.ok = 1;
    const size_t log_begin = ctx.log.size();
    try {
      s.annotated = annotateRecord(r, ctx, state.lines, peak_start, m.plain, m.glyco);
      s.carried_labels = std::any_of(r.peaks.begin(), r.peaks.end(),
                                     [](const Peak& p) { return p.had_annotation; });
      if (r.is_glycopeptide) glyco = &m.glyco;
      else plain = &m.plain;
      if (s.annotated) {
        s.tally = tallyRecord(r, plain, glyco);
        s.quality = measureRecord(r, ctx, plain, glyco,
                                  std::string_view(ctx.log).substr(log_begin), piece.error_bins);
        s.quality.failed = failedFilters(s.quality, ctx.filters);
        s.filtered = s.quality.failed != 0;
        if (stats) appendStatsRow(thread.texts.stats, r, ctx, plain, glyco, s.tally, s.quality);
        if (figures) {
          s.figures = static_cast<int32_t>(piece.figures.records.size());
          WrittenRecord w;
          w.record = &r;
          w.plain = plain;
          w.glyco = glyco;
          w.tally = s.tally;
          gatherRecord(w, *figures, thread.figures, piece.figures);
        }
      }
      if (s.annotated) formatRecord(r, thread.texts.text, plain, ctx.tolerance_unit, glyco);
      if (s.annotated && standard && !s.filtered)
        appendMzSpecLibBody(thread.texts.standard, r, ctx, plain, glyco);
      if (s.annotated && assay && !s.filtered) appendAssayRows(thread.texts.assay, r, ctx, plain, glyco, s.assay);
    } catch (const RecordTooLarge& past) {
      char tolerance[32];
      std::snprintf(tolerance, sizeof tolerance, "%g %s", ctx.tolerance.value,
                    ctx.tolerance.ppm ? "ppm" : "Da");
      ctx.message_builder << "! line " << r.name_line_number << ": annotating this record would make more than "
                          << past.limit << " " << past.what << " (" << r.length << " residues at charge "
                          << r.charge << ", " << r.peaks.size() << " peaks, a tolerance of " << tolerance
                          << "), more memory than one record is given: it is not annotated; a "
                             "narrower tolerance or fewer peaks keep it within bounds.\n";
      logFailure(ctx, "");
      s.annotated = 0;
      m = MatchRecords{};
    } catch (const std::bad_alloc&) {
      // The size limits keep a record within about 1.5 GB; a smaller machine may still run
      // out, and then the run stops here as for a faulty record.
      // Not through the message builder: a stream that ran short of memory keeps failing, and
      // cuts its text silently. What cannot be had here ends the run in the stage.
      ctx.message_builder.str("");
      ctx.message_builder.clear();
      ctx.log += "! line " + std::to_string(r.name_line_number) +
                 ": not enough memory to annotate this record; the records before it are "
                 "complete.\n";
      ctx.ok = 0;
      s.annotated = 0;
      // A step cut short may leave the match records half made: the next record starts afresh.
      m = MatchRecords{};
    }
    s.ok = ctx.ok;
  }

  void operator()(AnnotatedPiece& piece, ThreadShare& thread) const {
    AnnotatorContext& ctx = *thread.ctx;
    piece.count = 0;
    PieceTexts& texts = thread.texts;
    texts.text.clear();
    texts.standard.clear();
    texts.stats.clear();
    texts.assay.clear();
    piece.error_bins.clear();
    clearFigures(piece.figures);
    ctx.log.clear();
    ctx.console_text.clear();
    LibraryScanner scanner(piece.piece.text, piece.piece.lines_before);
    RecordState& state = thread.state;
    // The common peak lines are read as the record's lines are found.
    const auto read_peak = [&state](std::string_view rest) {
      return readCommonPeakLine(rest, state.lines);
    };
    while (true) {
      if (piece.count == piece.records.size()) piece.records.emplace_back();
      RecordWork& s = piece.records[piece.count];
      if (!scanner.next(state.lines, read_peak)) break;
      s.raw = state.lines.raw;
      // Counted by the pieces when there are refused records to know.
      const long long ordinal = piece.piece.first_record + static_cast<long long>(piece.count++);
      s.refused = refused && std::binary_search(refused->begin(), refused->end(), ordinal);
      s.annotated = 0;
      s.figures = -1;
      if (!s.refused) annotate(s, state, piece, thread);
      s.log_end = ctx.log.size();
      s.console_end = ctx.console_text.size();
      s.text_end = texts.text.size();
      s.standard_end = texts.standard.size();
      s.stats_end = texts.stats.size();
      s.assay_end = texts.assay.size();
      s.bins_end = piece.error_bins.size();
    }
    std::swap(piece.log, ctx.log);
    std::swap(piece.console, ctx.console_text);
    // Alone, the thread is also the writer, and the piece's memory is its own.
    const auto hand = [this](std::string& to, std::string& from) {
      if (alone) std::swap(to, from);
      else to.assign(from);
    };
    hand(piece.text, texts.text);
    hand(piece.standard, texts.standard);
    hand(piece.stats, texts.stats);
    hand(piece.assay, texts.assay);
  }
};

// How the writing of the records ended.
enum class WriteEnd { kComplete, kFailed, kStopped, kInputChanged };

// The per-record table and the filtered records of a run, when asked for.
struct QualityOutputs {
  OutputFile* stats = nullptr;  // made by the caller; null: none
  OutputFile* filtered = nullptr;
  long long number_base = 1;  // the record number of the library's first record in the input
  long long filtered_records = 0;
};

// Writes the annotated records in library order: the one place that changes the run's context,
// the output files and what the driver is told.
class RecordSink {
 public:
  RecordSink(AnnotatorContext& ctx, const LibraryText& library, OutputFile& out,
             OutputFile* standard_file, MzSpecLibBlocks& standard, RejectedRecords* rejected,
             QualityOutputs& quality, OutputFile* assay_file, const RecordWritten& on_written)
      : ctx_(ctx), library_(library), out_(out), standard_file_(standard_file),
        standard_(standard), rejected_(rejected), quality_(quality), assay_file_(assay_file),
        on_written_(on_written) {}

  // False once the run must end (end() says why).
  bool put(const AnnotatedPiece& piece) {
    size_t log_at = 0, console_at = 0, text_at = 0, standard_at = 0, stats_at = 0, bins_at = 0;
    size_t assay_at = 0;
    run_.records.clear();
    rows_.clear();
    rows_written_ = 0;
    for (size_t i = 0; i < piece.count; ++i) {
      const RecordWork& s = piece.records[i];
      const long long ordinal = ordinal_++;
      Slices now;
      now.log = take(piece.log, log_at, s.log_end);
      now.console = take(piece.console, console_at, s.console_end);
      now.text_begin = text_at;
      text_at = s.text_end;
      now.standard = take(piece.standard, standard_at, s.standard_end);
      now.stats = take(piece.stats, stats_at, s.stats_end);
      now.assay = take(piece.assay, assay_at, s.assay_end);
      now.bins_begin = bins_at;
      bins_at = s.bins_end;
      if (!putRecord(piece, i, ordinal, now)) {
        // The rows of the records written before the one that ended the run.
        writeRows();
        return false;
      }
    }
    return flush(piece) && writeRows();
  }

  WriteEnd end() const { return end_; }
  // Records written to the output (and the mzSpecLib file) or the filtered file.
  long long written() const { return written_; }

 private:
  // A record's texts in its piece's texts.
  struct Slices {
    std::string_view log, console, standard, stats, assay;
    size_t text_begin = 0, bins_begin = 0;
  };

  static std::string_view take(const std::string& texts, size_t& at, size_t end) {
    const std::string_view piece = std::string_view(texts).substr(at, end - at);
    at = end;
    return piece;
  }

  bool stop(WriteEnd why) {
    end_ = why;
    return false;
  }

  // The records of a piece that go to the outputs one after the other are written at once.
  struct RunRecord {
    size_t index;
    std::string_view standard;  // its mzSpecLib block
    std::string_view assay;     // its rows of the assay library
    size_t bins_begin;
    long long ordinal;
    size_t text_begin;
    size_t row_begin, row_end;  // its row in the piece's rows of the table
  };
  struct Run {
    std::vector<RunRecord> records;
  };

  // What the outputs hold: their sizes, the mzSpecLib keys given and the piece's rows written.
  struct Marks {
    int64_t out = 0, standard = 0, keys = 0, stats = 0;
    size_t rows = 0;
    int64_t assay = 0;
  };
  Marks marks() const {
    return {out_.size(), standard_file_ ? standard_file_->size() : 0, standard_.count(),
            quality_.stats ? quality_.stats->size() : 0, rows_written_,
            assay_file_ ? assay_file_->size() : 0};
  }
  void cutBack(const Marks& m) {
    (void)out_.cutTo(m.out);
    if (standard_file_) (void)standard_file_->cutTo(m.standard);
    standard_.cutTo(m.keys);
    if (quality_.stats) (void)quality_.stats->cutTo(m.stats);
    rows_written_ = m.rows;
    if (assay_file_) (void)assay_file_->cutTo(m.assay);
  }

  // Writes the table's rows up to `end` in the piece's rows; false when that fails.
  bool writeRowsTo(size_t end) {
    if (!quality_.stats || end <= rows_written_) return true;
    if (!quality_.stats->append(std::string_view(rows_).substr(rows_written_, end - rows_written_)))
      return false;
    rows_written_ = end;
    return true;
  }

  // Writes the run's records [from, to) to the output and the mzSpecLib file; the file that
  // failed, or null.
  OutputFile* writeRecords(const AnnotatedPiece& piece, size_t from, size_t to) {
    const size_t begin = run_.records[from].text_begin;
    const size_t end = piece.records[run_.records[to - 1].index].text_end;
    const std::string_view text = std::string_view(piece.text).substr(begin, end - begin);
    if (!out_.append(text)) return &out_;
    if (standard_file_) {
      standard_text_.clear();
      for (size_t k = from; k < to; ++k) standard_.add(run_.records[k].standard, standard_text_);
      if (!standard_file_->append(standard_text_)) return standard_file_;
    }
    if (!writeRowsTo(run_.records[to - 1].row_end)) return quality_.stats;
    if (assay_file_) {
      assay_text_.clear();
      for (size_t k = from; k < to; ++k) assay_text_ += run_.records[k].assay;
      if (!assay_text_.empty() && !assay_file_->append(assay_text_)) return assay_file_;
    }
    return nullptr;
  }

  void told(const AnnotatedPiece& piece, size_t index, size_t bins_begin, long long ordinal) {
    ++written_;
    if (!on_written_) return;
    const RecordWork& s = piece.records[index];
    WrittenRecord w;
    w.tally = s.tally;
    w.assay = s.assay;
    w.quality = s.quality;
    w.error_bins = piece.error_bins.data() + bins_begin;
    w.error_bin_count = s.bins_end - bins_begin;
    w.filtered = s.filtered;
    w.ordinal = quality_.number_base - 1 + ordinal;
    if (s.figures < 0) {
      on_written_(w, nullptr);
    } else {
      const GatheredRecord figures = gathered(piece.figures, static_cast<size_t>(s.figures));
      on_written_(w, &figures);
    }
  }

  bool flush(const AnnotatedPiece& piece) {
    if (run_.records.empty()) return true;
    const size_t n = run_.records.size();
    const Marks before = marks();
    if (!writeRecords(piece, 0, n)) {
      for (const RunRecord& record : run_.records) told(piece, record.index, record.bins_begin, record.ordinal);
      run_.records.clear();
      return true;
    }
    // Written again one record at a time, so that the output and the mzSpecLib file end after
    // the same record, the last that both hold, whatever the pieces were.
    cutBack(before);
    for (size_t k = 0; k < n; ++k) {
      const Marks at = marks();
      const RunRecord& record = run_.records[k];
      if (OutputFile* failed = writeRecords(piece, k, k + 1)) {
        cutBack(at);
        rows_.resize(record.row_begin);  // the table holds the rows of the records written
        logFailure(ctx_, "! " + failed->path() + " cannot be written (" + failed->reason() +
                             "); the records before line " +
                             std::to_string(piece.records[record.index].name_line_number) +
                             " are complete in every output.\n");
        run_.records.clear();
        return stop(WriteEnd::kFailed);
      }
      told(piece, record.index, record.bins_begin, record.ordinal);
    }
    run_.records.clear();
    return true;
  }

  // The rows of the records put out so far and not yet written (each row is written with its
  // record).
  bool writeRows() {
    if (writeRowsTo(rows_.size())) return true;
    logFailure(ctx_, quality_.stats->error());
    return stop(WriteEnd::kFailed);
  }

  void addRow(long long ordinal, std::string_view row) {
    if (!quality_.stats) return;
    rows_ += std::to_string(quality_.number_base + ordinal);
    rows_ += '\t';
    rows_ += row;
  }

  void addSetAsideRow(long long ordinal, std::string_view record, SetAside why) {
    if (quality_.stats) appendSetAsideRow(rows_, quality_.number_base + ordinal, record, why);
  }

  bool setAside(const AnnotatedPiece& piece, const RecordWork& s, long long ordinal, SetAside why) {
    const size_t row_begin = rows_.size();
    addSetAsideRow(ordinal, s.raw, why);
    if (!flush(piece)) return false;
    if (rejected_->add(s.raw, ctx_)) return writeRows();
    rows_.resize(row_begin);
    return stop(WriteEnd::kFailed);
  }

  // A record that failed a filter goes, as annotated, to the filtered file.
  bool putFiltered(const AnnotatedPiece& piece, size_t index, long long ordinal, const Slices& at,
                   size_t row_begin) {
    const RecordWork& s = piece.records[index];
    if (!flush(piece)) return false;
    const std::string_view text = std::string_view(piece.text).substr(at.text_begin, s.text_end - at.text_begin);
    if (!quality_.filtered || !quality_.filtered->append(text)) {
      logFailure(ctx_, quality_.filtered ? quality_.filtered->error()
                                         : "! " + ctx_.output_path + " has no filtered file.\n");
      rows_.resize(row_begin);
      return stop(WriteEnd::kFailed);
    }
    ++quality_.filtered_records;
    told(piece, index, at.bins_begin, ordinal);
    return writeRows();
  }

  bool putRecord(const AnnotatedPiece& piece, size_t index, long long ordinal, const Slices& at) {
    const RecordWork& s = piece.records[index];
    if (stopSignal()) return stop(WriteEnd::kStopped);
    // Looked at now and then during the run, so that it ends soon after a change.
    if (ordinal % kRecordsBetweenInputLooks == 0 && !library_.unchanged())
      return stop(WriteEnd::kInputChanged);
    if (rejected_ && rejected_->refused(ordinal))
      return setAside(piece, s, ordinal, SetAside::kFaulty);
    if (s.carried_labels && !said_carried_) {
      // Said once: an annotated library given again gets every label twice.
      said_carried_ = true;
      logMessage(ctx_, "! " + ctx_.input_path + " already carries annotations (the first at line " +
                           std::to_string(s.name_line_number) +
                           "): labels are appended to them.\n");
    }
    ctx_.log += at.log;
    if (!at.console.empty()) std::fwrite(at.console.data(), 1, at.console.size(), stdout);
    if (!s.annotated && rejected_) {
      // Set aside like a record the check refused; the run goes on.
      ctx_.ok = 1;
      return setAside(piece, s, ordinal, SetAside::kAnnotationFailed);
    }
    if (!s.annotated) {
      ctx_.ok = 0;
      // The records before it are written.
      return flush(piece) && stop(WriteEnd::kFailed);
    }
    if (!s.ok) ctx_.ok = 0;
    const size_t row_begin = rows_.size();
    addRow(ordinal, at.stats);
    if (s.filtered) return putFiltered(piece, index, ordinal, at, row_begin);
    run_.records.push_back(
        {index, at.standard, at.assay, at.bins_begin, ordinal, at.text_begin, row_begin, rows_.size()});
    return true;
  }

  AnnotatorContext& ctx_;
  const LibraryText& library_;
  OutputFile& out_;
  OutputFile* standard_file_;
  MzSpecLibBlocks& standard_;
  RejectedRecords* rejected_;
  QualityOutputs& quality_;
  OutputFile* assay_file_;
  const RecordWritten& on_written_;
  WriteEnd end_ = WriteEnd::kComplete;
  Run run_;
  std::string rows_;
  size_t rows_written_ = 0;  // of rows_
  std::string standard_text_;
  std::string assay_text_;
  long long ordinal_ = 0;  // of the next record
  long long written_ = 0;
  bool said_carried_ = false;
};

// Every output of the pass, removed: a run that is stopped, whose input changed or that
// annotated no record leaves nothing that could pass for its output.
void discardOutputs(RecordFiles& files, RejectedRecords* rejected) {
  files.library.discard();
  if (files.mzspeclib) files.mzspeclib->discard();
  if (files.stats) files.stats->discard();
  if (files.filtered) files.filtered->discard();
  if (files.assay) files.assay->discard();
  if (rejected) rejected->discard();
  files.discarded = true;
}

int discardOutput(Diagnostics& ctx, RecordFiles& files, RejectedRecords* rejected,
                  const std::string& why) {
  logFailure(ctx, why);
  discardOutputs(files, rejected);
  return 0;
}

int inputChanged(AnnotatorContext& ctx, RecordFiles& files, RejectedRecords* rejected) {
  return discardOutput(ctx, files, rejected,
                       "! " + ctx.input_path +
                           " changed (size or modification time) while the run read it; no "
                           "output written.\n");
}

// The per-record table begins with its header line; false (with a message) when it cannot be
// written.
bool startQualityOutputs(AnnotatorContext& ctx, const LibraryText& library, QualityOutputs& q) {
  if (library.part()) q.number_base = library.part()->first_record + 1;
  if (!q.stats || q.stats->append(statsHeader(ctx))) return true;
  logFailure(ctx, q.stats->error());
  return false;
}

// Moves the outputs into place, each with the same records; without a filtered record an
// older filtered file, which no longer belongs to the output, is removed.
bool commitOutputs(Diagnostics& ctx, RecordFiles& files, const MzSpecLibBlocks& standard,
                   const QualityOutputs& q) {
  const auto committed = [&](OutputFile& file) {
    if (file.commit()) return true;
    logFailure(ctx, file.error());
    return false;
  };
  bool ok = true;
  if (files.mzspeclib && files.mzspeclib->isOpen()) {
    if (standard.count() == 0 && files.mzspeclib->size() == 0) {
      std::string header;
      standard.addHeader(header);
      if (!files.mzspeclib->append(header)) {
        logFailure(ctx, files.mzspeclib->error());
        ok = false;
      }
    }
    ok = ok && committed(*files.mzspeclib);
  }
  if (ok && files.stats && files.stats->isOpen()) ok = committed(*files.stats);
  if (ok && files.assay && files.assay->isOpen()) ok = committed(*files.assay);
  if (ok && files.filtered && files.filtered->isOpen()) {
    if (q.filtered_records > 0) {
      ok = committed(*files.filtered);
    } else {
      files.filtered->discard();
      removeEarlierFile(files.filtered->path());
    }
  }
  if (!ok) {
    files.library.discard();
    return false;
  }
  return committed(files.library);
}

}  // namespace

std::string filteredPath(const std::string& output_path) { return output_path + ".filtered.msp"; }

int annotateRecord(SpectrumRecord& r, AnnotatorContext& ctx, const RecordLines& lines,
                   size_t peak_start, PlainScratch& plain, GlycoScratch& glyco) {
  if (!prepareCharge(r, ctx)) return 0;
  // A glycan item ("G:...") anywhere in the modification text makes a glycopeptide record.
  r.is_glycopeptide = r.mods.find("G:") != std::string::npos ? 1 : 0;
  if (!r.is_glycopeptide) {
    if (!readModificationSites(r, ctx.tables(), ctx, plain.ions.mods)) return 0;
    buildPlainIons(r, ctx, plain.ions);
    checkPrecursorMz(r, ctx.tolerance, ctx);
    readRecordPeaks(lines, peak_start, r);
    resetObservedIons(plain.seen, r);
    return annotatePlainRecord(r, ctx, plain);
  }
  if (!parseModifications(r, ctx.tables(), ctx, glyco.ions.mods)) return 0;
  buildGlycoIons(r, ctx, glyco.ions);
  checkPrecursorMz(r, ctx.tolerance, ctx);
  readRecordPeaks(lines, peak_start, r);
  resetObservedIons(glyco.seen, r);
  return annotateGlycoRecord(r, ctx, glyco);
}

int annotateLibrary(AnnotatorContext& ctx, const LibraryText& library, RecordFiles& files,
                    const RecordWritten& on_written, RejectedRecords* rejected,
                    const FigureSettings* figures, ThreadContexts* contexts,
                    WorkerThreads* workers) {
  if (ctx.verbose) std::fputs("Annotate spectra:", stdout);
  std::fflush(stdout);
  ctx.line_number = 0;
  OutputFile& out = files.library;
  OutputFile* standard_file =
      files.mzspeclib && files.mzspeclib->isOpen() ? files.mzspeclib : nullptr;
  MzSpecLibBlocks standard(standard_file ? standard_file->path() : std::string());
  OutputFile* assay_file = files.assay && files.assay->isOpen() ? files.assay : nullptr;
  if (assay_file && assay_file->size() == 0 && !assay_file->append(assayHeader()))
    logFailure(ctx, assay_file->error());
  QualityOutputs quality;
  quality.stats = files.stats && files.stats->isOpen() ? files.stats : nullptr;
  quality.filtered = files.filtered && files.filtered->isOpen() ? files.filtered : nullptr;
  if (!out.isOpen()) logFailure(ctx, "! " + ctx.output_path + " is not open for writing.\n");
  if (ctx.ok) startQualityOutputs(ctx, library, quality);
  if (!ctx.ok) return 0;

  const size_t threads = static_cast<size_t>(std::max(1, ctx.threads));
  std::vector<ThreadShare> shares(threads);
  std::optional<ThreadContexts> own;
  if (!contexts) contexts = &own.emplace(ctx);
  contexts->reserve(threads);
  const std::vector<long long>* refused =
      rejected && !rejected->refusedOrdinals().empty() ? &rejected->refusedOrdinals() : nullptr;
  // The threads need the records' ordinals only to know those the check refused.
  RecordPieces pieces(library.text(), kPieceBytes, refused != nullptr, library.linesBefore(),
                      threads, &library.lineIndex());
  RecordSink sink(ctx, library, out, standard_file, standard, rejected, quality, assay_file, on_written);
  size_t dropped = 0;  // the library's pages before this are given back
  try {
    runInOrder<AnnotatedPiece>(
        threads, threads * kPiecesPerThread,
        [&](AnnotatedPiece& piece) { return pieces.next(piece.piece); },
        [&](AnnotatedPiece& piece, size_t thread) {
          ThreadShare& share = shares[thread];
          if (!share.ctx) share.ctx = &contexts->of(thread);
          PieceAnnotator{refused, standard_file != nullptr, quality.stats != nullptr,
                         figures, assay_file != nullptr, threads == 1}(
              piece, share);
        },
        [&](const AnnotatedPiece& piece) {
          const bool go_on = sink.put(piece);
          spillLog(ctx);
          const size_t read = static_cast<size_t>(piece.piece.text.data() - library.text().data()) +
                              piece.piece.text.size();
          if (go_on && read - dropped >= kDropBytes) {
            library.dropPagesBefore(read);
            dropped = read;
          }
          return go_on;
        },
        true, workers);
  } catch (const std::bad_alloc&) {
    // Each thread needs its own tables and scratch; a record that needs more memory than there
    // is stops the run with its own message.
    std::fflush(stdout);
    logFailure(ctx, "! not enough memory to annotate with " + std::to_string(threads) +
                        " threads; the records before those in work are complete. Fewer "
                        "threads (-t) need less memory.\n");
    // The records set aside before it stay beside them, as after any other failure.
    if (commitOutputs(ctx, files, standard, quality) && rejected) rejected->finish(ctx);
    return 0;
  }
  std::fflush(stdout);

  switch (sink.end()) {
    case WriteEnd::kStopped:
      return discardOutput(ctx, files, rejected,
                           "! stopped by " + std::string(stopSignalName(stopSignal())) +
                               "; no output written.\n");
    case WriteEnd::kInputChanged:
      return inputChanged(ctx, files, rejected);
    case WriteEnd::kFailed:
    case WriteEnd::kComplete:
      break;
  }
  // Records read from a file that changed under the run may be cut or never checked.
  if (!library.unchanged()) return inputChanged(ctx, files, rejected);
  if (sink.written() == 0 && sink.end() == WriteEnd::kComplete && rejected &&
      rejected->count() > 0 && !library.part()) {
    // Every record set aside: an empty output would pass for an annotated library. (A part of
    // a split library may hold only such records; the merge judges the whole.)
    // The records set aside and their rows in the table say why.
    OutputFile* stats = files.stats;
    files.stats = nullptr;
    discardOutputs(files, nullptr);
    if (stats && stats->isOpen() && !stats->commit()) logFailure(ctx, stats->error());
    if (!rejected->finish(ctx)) return 0;
    logFailure(ctx, "! no record of " + ctx.input_path + " was annotated: all " +
                        std::to_string(rejected->count()) + " were set aside into " +
                        rejected->path() + "; no output written.\n");
    return 0;
  }
  // A failure before any record was written leaves no file that would pass for an output.
  if (sink.end() == WriteEnd::kFailed && sink.written() == 0) {
    discardOutputs(files, rejected);
    return 0;
  }
  // The records annotated before a failure stay at the output path, their rows in the table,
  // the records set aside before it in theirs.
  if (!commitOutputs(ctx, files, standard, quality)) return 0;
  if (rejected && !rejected->finish(ctx)) return 0;
  if (sink.end() == WriteEnd::kFailed) return 0;
  ctx.line_number = pieces.linesRead();
  if (!ctx.ok) return 0;
  if (ctx.verbose) std::fputs("done\n", stdout);
  return 1;
}

}  // namespace velmora
