/*
 * Annotates a library from its first record to its last and writes the results. annotateLibrary
 * drives the loop: the scanner cuts out a record's lines, readRecordHeader reads them up to the
 * peak count, and annotateRecord builds the ions, reads the peaks and annotates them as a plain
 * peptide or a glycopeptide. The header has to come first, since it yields the modification text
 * that chooses between the two and the index where the peaks begin. A record that fails ends the
 * run, unless the caller passed a place for rejected records; then it is set aside there.
 */
#include "library/record_reader.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "annotation/glyco_annotation.h"
#include "annotation/mzspeclib_writer.h"
#include "annotation/plain_annotation.h"
#include "annotation/record_tally.h"
#include "annotation/record_writer.h"
#include "ions/glyco_ions.h"
#include "ions/interpretation.h"
#include "ions/plain_ions.h"
#include "ions/observed_register.h"
#include "library/inline_marks.h"
#include "library/library_text.h"
#include "library/output_file.h"
#include "library/record_fields.h"
#include "library/record_lines.h"
#include "library/rejected_records.h"
#include "library/spectrum_record.h"
#include "shell/context.h"
#include "shell/numbers.h"
#include "shell/stop_signal.h"

namespace velmora {

namespace {

// Stored intensities are capped so that the sums of a record's intensities stay exact.
constexpr double kMaxStoredIntensity = 1e15;

// A NaN counts as 0, and the value is capped before the cast, as converting a double out of
// int64_t's range is undefined. The fraction is cut towards zero and 1 is added: 0 is stored as 1,
// 99.7 as 100, -2.5 as -1.
int64_t storedIntensity(double value) {
  if (std::isnan(value)) value = 0.0;
  if (value > kMaxStoredIntensity) value = kMaxStoredIntensity;
  if (value < -kMaxStoredIntensity) value = -kMaxStoredIntensity;
  return static_cast<int64_t>(std::trunc(value)) + 1;
}

// Records between two looks at the input file's size and modification time.
constexpr long long kRecordsBetweenInputLooks = 512;

int inputChanged(AnnotatorContext& ctx, OutputLibrary& out, RejectedRecords* rejected) {
  logFailure(ctx, "! " + ctx.input_path +
                      " changed (size or modification time) while the run read it; no output "
                      "written.\n");
  out.discard();
  if (rejected) rejected->discard();
  return 0;
}

}  // namespace

// Needs at least the Name line in `lines`, which LibraryScanner::next() provides. `peak_start`
// becomes the index after the "Num peaks: " line; without such a line it is the number of lines,
// and readRecordPeaks then finds no peaks.
void readRecordHeader(const RecordLines& lines, SpectrumRecord& r, AnnotatorContext& ctx,
                      size_t& peak_start) {
  const std::string_view name = lines.lines[0].text;
  r.name_line_number = lines.lines[0].number;
  const size_t slash = name.find('/');
  // Inline marks ("M(O)") are left out: the modification text places the modifications.
  r.sequence = readInlineMarks(namePeptide(name)).residues;
  r.charge = slash == std::string::npos
                 ? 0
                 : static_cast<int32_t>(leadingInt(name.substr(slash + 1)));
  // The first underscore begins the modification text: "Name: AAK/2_1(0,A,Acetyl)" gives
  // "1(0,A,Acetyl)". Text found here takes precedence over the " Mods=" of a Comment line.
  if (size_t underscore = name.find('_'); underscore != std::string::npos) {
    r.mods = name.substr(underscore + 1);
    r.mods_in_name = 1;
  } else {
    r.mods_in_name = 0;
  }
  r.header_lines.clear();
  r.header_lines.push_back(name);
  // Line indexes count from 1 within the record; the Name line was 1.
  r.next_line_index = 2;
  size_t i = 1;
  for (; i < lines.lines.size(); ++i) {
    const std::string_view line = lines.lines[i].text;
    const int index = r.next_line_index++;
    r.header_lines.push_back(line);
    ctx.line_number = lines.lines[i].number;
    if (startsWith(line, "Comment")) {
      r.comment_line_number = lines.lines[i].number;
      r.comment_line_index = index;
      r.max_intensity = 0;
      if (!r.mods_in_name) modsFromComment(line, r.mods);
      // Set first, so that a Comment line without " Parent=" leaves 0 here.
      r.precursor_mz = 0.0;
      if (size_t at = line.find(" Parent="); at != std::string::npos)
        r.precursor_mz = leadingDouble(line.substr(at + 8));
    }
    if (isNumPeaksLine(line)) {
      ++i;
      break;
    }
  }
  peak_start = i;
}

// Carries on the line index where readRecordHeader left it, so it must run after that. The first
// empty line ends the peaks, and lines after it are ignored.
void readRecordPeaks(const RecordLines& lines, size_t peak_start, SpectrumRecord& r) {
  r.first_peak_index = r.next_line_index;
  if (peak_start < lines.lines.size()) r.peaks.reserve(lines.lines.size() - peak_start);
  for (size_t i = peak_start; i < lines.lines.size(); ++i) {
    const std::string_view line = lines.lines[i].text;
    if (isEmptyLine(line)) break;
    Peak p;
    p.peak_mz = leadingDouble(line);
    p.peak_intensity = storedIntensity(leadingDouble(fromSecondToken(line)));
    if (p.peak_intensity > r.max_intensity) r.max_intensity = p.peak_intensity;
    // The quote itself is dropped, but a closing one stays in the old annotation: 175.1 200 "y1"
    // is split into 175.1 200 with its blank, and y1".
    const size_t quote = line.find('"');
    if (quote != std::string::npos) {
      p.line_text = line.substr(0, quote);
      p.old_annotation = line.substr(quote + 1);
      p.had_annotation = true;
    } else {
      p.line_text = line;
    }
    r.peaks.push_back(std::move(p));
    r.next_line_index++;
  }
}

// Returns 0 when the record can't be annotated. The charge and the modifications are checked
// before any peak is read, so a record refused for them costs no peak parsing.
int annotateRecord(SpectrumRecord& r, AnnotatorContext& ctx, const RecordLines& lines,
                   size_t peak_start, PlainScratch& plain, GlycoScratch& glyco) {
  if (!prepareCharge(r, ctx)) return 0;
  // A glycan item ("G:...") anywhere in the modification text makes a glycopeptide record.
  r.is_glycopeptide = r.mods.find("G:") != std::string::npos ? 1 : 0;
  if (!r.is_glycopeptide) {
    if (!readModificationSites(r, ctx, plain.ions.mods)) return 0;
    buildPlainIons(r, ctx, plain.ions);
    readRecordPeaks(lines, peak_start, r);
    resetObservedIons(r);
    return annotatePlainRecord(r, ctx, plain);
  }
  if (!parseModifications(r, ctx)) return 0;
  buildGlycoIons(r, ctx, glyco.ions);
  readRecordPeaks(lines, peak_start, r);
  resetObservedIons(r);
  return annotateGlycoRecord(r, ctx, glyco);
}

int annotateLibrary(AnnotatorContext& ctx, const LibraryText& library,
                    const RecordWritten& on_written, RejectedRecords* rejected) {
  if (ctx.verbose) std::fputs("Annotate spectra:", stdout);
  std::fflush(stdout);
  ctx.line_number = 0;
  OutputLibrary out;
  // A descriptor given by the caller takes precedence over the output path.
  const bool opened = ctx.library_output_fd >= 0 ? out.openDescriptor(ctx.library_output_fd)
                                                 : out.open(ctx.output_path);
  if (!opened)
    logFailure(ctx, out.heldByAnotherRun()
                        ? "! " + ctx.output_path + " is being written by another run (it holds " +
                              ctx.output_path + std::string(kIncompleteSuffix) +
                              "); this run writes nothing.\n"
                        : "!! " + ctx.output_path + " can not open.\n");
  MzSpecLibOutput standard;
  if (!ctx.mzspeclib_path.empty() && !standard.open(ctx.mzspeclib_path))
    logFailure(ctx, "!! " + ctx.mzspeclib_path + " can not open.\n");
  // Checked only after both opens were tried, so that one run reports both failures.
  if (!ctx.ok) return 0;

  LibraryScanner scanner(library.text(), library.linesBefore());
  RecordLines lines;
  PlainScratch plain;  // reused from record to record
  GlycoScratch glyco;
  bool failed = false;
  // The ordinal also counts records set aside, as `continue` still advances it; refused() is asked
  // by this number. `failed` is tested first, so no record is read after a failure.
  for (long long ordinal = 0; !failed && scanner.next(lines); ++ordinal) {
    if (stopSignal()) {
      // A stopped run leaves nothing that could pass for its output.
      logFailure(ctx, "! stopped by " + std::string(stopSignalName(stopSignal())) +
                          "; no output written.\n");
      out.discard();
      if (rejected) rejected->discard();
      return 0;
    }
    // Looked at now and then during the run, so that it ends soon after a change.
    if (ordinal % kRecordsBetweenInputLooks == 0 && !library.unchanged())
      return inputChanged(ctx, out, rejected);
    if (rejected && rejected->refused(ordinal)) {
      failed = !rejected->add(lines.raw, ctx);
      continue;
    }
    // New for each record, unlike the scratch objects, so that no field carries over from the
    // record before.
    SpectrumRecord record;
    size_t peak_start = 0;
    readRecordHeader(lines, record, ctx, peak_start);
    int annotated = 0;
    try {
      // When this throws, `annotated` keeps its 0 and the record takes the same way as one that
      // was refused.
      annotated = annotateRecord(record, ctx, lines, peak_start, plain, glyco);
    } catch (const std::bad_alloc&) {
      // The size limits keep a record within about 1.5 GB; a smaller machine may still run
      // out, and then the run stops here as for a faulty record.
      ctx.message_builder << "! line " << record.name_line_number
                          << ": not enough memory to annotate this record; the records before it "
                             "are complete.\n";
      logFailure(ctx, "");
    }
    if (!annotated && rejected) {
      // Set aside like a record the check refused; the run goes on.
      ctx.ok = 1;
      failed = !rejected->add(lines.raw, ctx);
      continue;
    }
    if (!annotated) {
      ctx.ok = 0;
      failed = true;
      continue;
    }
    // Only the scratch that annotateRecord used for this record is passed on; the other may still
    // hold the ions of an earlier record.
    const PlainScratch* typed_plain = record.is_glycopeptide ? nullptr : &plain;
    const GlycoScratch* typed_glyco = record.is_glycopeptide ? &glyco : nullptr;
    // When the first write fails the second is not tried, and on_written is told only of records
    // that both took.
    failed = !out.write(record, ctx, typed_plain, typed_glyco) ||
             !standard.write(record, ctx, typed_plain, typed_glyco);
    if (!failed && on_written)
      on_written({record, typed_plain, typed_glyco, tallyRecord(record, typed_plain, typed_glyco)});
  }
  // Records read from a file that changed under the run may be cut or never checked.
  if (!library.unchanged()) return inputChanged(ctx, out, rejected);
  // The records annotated before a failure stay at the output path.
  if (!out.close(ctx) || !standard.close(ctx) || failed) return 0;
  // Reached only when both outputs closed well and no record ended the run.
  if (rejected && !rejected->finish(ctx)) return 0;
  ctx.line_number = scanner.linesRead();
  if (!ctx.ok) return 0;
  if (ctx.verbose) std::fputs("done\n", stdout);
  return 1;
}

}  // namespace velmora
