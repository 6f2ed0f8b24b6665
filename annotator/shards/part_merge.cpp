/*
 * Joins the outputs of runs on a library's parts, with their logs, tables and side files, into
 * what one run on the whole library gives. readPart first holds each part against its own summary
 * and against the first part, so no output is opened until all of them fit together. The figures
 * are then added up, and hints and closing summary are made from the sums. The joined output is
 * filled early but committed after the side files, because it is dropped when no record was
 * annotated.
 */
#include "shards/part_merge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/usable_cores.h"
#include "library/library_text.h"
#include "library/output_file.h"
#include "library/part_line.h"
#include "library/output_plan.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "run_report/run_hints.h"
#include "run_report/log_file.h"
#include "run_report/summary_file.h"

namespace velmora {

namespace {

// The parts' texts go to the output in pieces of at most this many bytes.
constexpr size_t kPieceBytes = size_t{64} << 20;

// One part as its run left it. The summary's offsets cut the log into three stretches: messages on
// the data files, on the format check and on the annotation. With check lines from 20 to 120 in a
// log of 300 bytes they are 20, 100 and 180 bytes long.
struct Part {
  std::string path;
  RunFigures figures;
  std::string log;

  // Needs begin <= end <= the log's size, so it may be used only once readPart has read the log
  // and compared its size. The view points into `log` and is valid as long as that string is
  // unchanged.
  std::string_view logPart(long long begin, long long end) const {
    return std::string_view(log).substr(static_cast<size_t>(begin),
                                        static_cast<size_t>(end - begin));
  }
  std::string_view dataMessages() const { return logPart(0, figures.check_log_begin); }
  std::string_view checkMessages() const {
    return logPart(figures.check_log_begin, figures.check_log_end);
  }
  // Without the part's closing hints: the joined run has hints of its own.
  std::string annotationMessages() const {
    std::string text;
    std::string_view rest = logPart(figures.check_log_end, figures.log_bytes);
    while (!rest.empty()) {
      // The line with its line feed. Without one, find gives npos and the minimum picks the last
      // byte, so an unfinished last line is taken whole and the loop ends.
      const size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(end);
      if (line.substr(0, kHintMark.size()) != kHintMark) text += line;
    }
    return text;
  }
};

// The limits are compared exactly. That works because the summary writes doubles so that they read
// back as the same value.
bool sameFilters(const RecordFilters& a, const RecordFilters& b) {
  return a.active == b.active && a.min_assigned == b.min_assigned &&
         a.max_precursor_error == b.max_precursor_error && a.min_coverage == b.min_coverage;
}

std::optional<std::string> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit of `text`, not the bad bit of `in`, and so gives an empty
  // string rather than nullopt.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// A missing path, a folder or a device gives -1, which equals no size of a real file, so callers
// need no separate test for existence.
long long sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size)
                                                               : -1;
}

std::string number(long long n) { return std::to_string(n); }

// Reads the summary and the log of the part given in place `place` (from 1) of `count`;
// `first` is the part given first (null for that one), `records_before` the records of the
// parts before it.
bool readPart(const std::string& path, long long place, long long count, const Part* first,
              long long records_before, Part& part, std::string& failure) {
  part.path = path;
  const std::string summary_path = summaryPath(path);
  const std::optional<std::string> summary = readWhole(summary_path);
  // The summary is read first, since the checks that follow take what they expect from it.
  if (!summary) {
    failure = "! " + summary_path + " not found: annotate the part with Velmora --summary.\n";
    return false;
  }
  std::string error;
  RunFigures& f = part.figures;
  if (!readSummaryFile(*summary, f, error)) {
    failure = "! " + summary_path + " is no run summary: " + error + ".\n";
    return false;
  }
  if (!f.finished) {
    failure = "! the Velmora run on " + path + " did not succeed (see " + path +
              ".log); annotate the part again.\n";
    return false;
  }
  // The lines below, and those for later parts that look at `first`, use the part line without
  // asking again whether it is there.
  if (!f.part) {
    failure = "! " + path + " was not annotated from a part that velmora-split wrote (its input "
              "had no part line).\n";
    return false;
  }
  const PartLine& line = *f.part;
  const std::string which = path + " is part " + number(line.index) + " of " + number(line.count);
  // Tested before the place, so that a forgotten part is reported as a wrong number of parts and
  // not as a wrong order.
  if (line.count != count) {
    failure = "! " + which + ", but " + number(count) +
              (count == 1 ? " part was" : " parts were") + " given: give every part, in order.\n";
    return false;
  }
  if (line.index != place) {
    failure = "! " + which + ", given in place " + number(place) + ": give the parts in order 1 to " +
              number(count) + ".\n";
    return false;
  }
  // The fingerprint is that of the whole library, which the split wrote into each of its parts.
  if (first && line.library != first->figures.part->library) {
    failure = "! " + path + " is a part of another library than " + first->path + ".\n";
    return false;
  }
  // The part must begin where the ones before it ended, and its run must have read as many records
  // as the split put in. With parts of 4, 3 and 3 records, the third needs 7 before it and 3 read.
  if (line.first_record != records_before || f.records_read != line.records) {
    failure = "! " + path + " read " + number(f.records_read) + " records where its part holds " +
              number(line.records) + ": the part file was changed or cut.\n";
    return false;
  }
  // Compared as text, so the unit counts as well as the number.
  if (first && f.tolerance != first->figures.tolerance) {
    failure = "! " + path + " was annotated at " + f.tolerance + ", " + first->path + " at " +
              first->figures.tolerance + ".\n";
    return false;
  }
  if (first && f.skip_invalid != first->figures.skip_invalid) {
    failure = "! " + path + " was annotated " + (f.skip_invalid ? "with" : "without") +
              " --skip-invalid, " + first->path + (f.skip_invalid ? " without" : " with") + " it.\n";
    return false;
  }
  const long long output_bytes = sizeOf(path);
  // The size costs no reading of the file, so it comes before the fingerprint, which does. A
  // missing output is reported here as well, through the -1.
  if (output_bytes != f.output_bytes) {
    failure = "! " + path + (output_bytes < 0 ? " not found" : " holds " + number(output_bytes) + " bytes") +
              ", but its run wrote " + number(f.output_bytes) + ": it was changed since.\n";
    return false;
  }
  if (const std::string found = fileFingerprint(path); found != f.output_fingerprint) {
    failure = "! " + path + " is not the output its run wrote (its fingerprint is " +
              (found.empty() ? "unreadable" : found) + ", its summary names " +
              (f.output_fingerprint.empty() ? "none" : f.output_fingerprint) +
              "): it was changed since.\n";
    return false;
  }
  // A run without messages leaves no log file, so none is asked for and part.log stays empty.
  if (f.log_bytes > 0) {
    const std::optional<std::string> log = readWhole(path + ".log");
    if (!log || static_cast<long long>(log->size()) != f.log_bytes ||
        libraryFingerprint(*log) != f.log_fingerprint) {
      failure = "! " + path + ".log is missing or not the log its run wrote (" +
                number(f.log_bytes) + " bytes).\n";
      return false;
    }
    // Set only after size and fingerprint agree, which makes the offsets of the summary fit this
    // text.
    part.log = *log;
  }
  if (f.rejected_bytes > 0 && (sizeOf(rejectedPath(path)) != f.rejected_bytes ||
                               fileFingerprint(rejectedPath(path)) != f.rejected_fingerprint)) {
    failure = "! " + rejectedPath(path) + " is missing or not as its run wrote it (" +
              number(f.rejected_bytes) + " bytes).\n";
    return false;
  }
  if (first && !sameFilters(f.filters, first->figures.filters)) {
    failure = "! " + path + " was annotated with other quality filters than " + first->path + ".\n";
    return false;
  }
  // Either each part has a table or none has: a joined table without the rows of some part would
  // look complete.
  if (first && f.stats_path.empty() != first->figures.stats_path.empty()) {
    failure = "! " + path + " was annotated " + (f.stats_path.empty() ? "without" : "with") +
              " --stats, " + first->path + (f.stats_path.empty() ? " with" : " without") + " it.\n";
    return false;
  }
  // The table's path comes from the summary and not from the part's name, because --stats lets it
  // lie anywhere.
  if (!f.stats_path.empty() && sizeOf(f.stats_path) != f.stats_bytes) {
    failure = "! " + f.stats_path + " is missing or not as the run on " + path + " wrote it (" +
              number(f.stats_bytes) + " bytes).\n";
    return false;
  }
  if (f.filtered_bytes > 0 && sizeOf(filteredPath(path)) != f.filtered_bytes) {
    failure = "! " + filteredPath(path) + " is missing or not as its run wrote it (" +
              number(f.filtered_bytes) + " bytes).\n";
    return false;
  }
  // The joined log carries these messages once, from the first part, so they have to be the same
  // in the others. They can be compared only here, after the log is read.
  if (first && part.dataMessages() != first->dataMessages()) {
    failure = "! " + path + " was annotated with other data files than " + first->path +
              " (the messages on reading them differ).\n";
    return false;
  }
  return true;
}

// Appends the text of each file (decompressed when it is gzip) to `out`.
bool appendFiles(OutputFile& out, const std::vector<std::string>& paths, std::string& failure) {
  // A failure leaves the bytes appended so far in `out`; the callers then return without
  // committing it.
  for (const std::string& path : paths) {
    LibraryText text;
    if (!text.open(path)) {
      failure = "! " + path + " " + text.failure() + ".\n";
      return false;
    }
    for (std::string_view rest = text.text(); !rest.empty();) {
      // substr cuts the last piece to what is left, and an empty file does not enter the loop.
      const std::string_view piece = rest.substr(0, kPieceBytes);
      rest.remove_prefix(piece.size());
      if (!out.append(piece)) {
        failure = "! the joined file cannot be written (is the disk full?).\n";
        return false;
      }
    }
  }
  return true;
}

// Adds one part to the running sums. Counts and sums are added rather than rates or shares, so
// figures worked out from them later weigh each part by its size.
void addFigures(RunReport& report, const RunFigures& f) {
  report.records_read += f.records_read;
  report.records_annotated += f.records_annotated;
  report.records_rejected += f.records_rejected;
  report.totals.peaks += f.totals.peaks;
  report.totals.assigned_peaks += f.totals.assigned_peaks;
  report.totals.intensity += f.totals.intensity;
  report.totals.assigned_intensity += f.totals.assigned_intensity;
  report.seconds += f.seconds;
  RunQuality& q = report.quality;
  q.records += f.quality.records;
  q.ion_trap_records += f.quality.ion_trap_records;
  q.filtered_records += f.quality.filtered_records;
  // Bin by bin, so the result is the distribution over the records of all parts, from which the
  // hints are made.
  for (size_t i = 0; i < q.error_bins.size(); ++i) q.error_bins[i] += f.quality.error_bins[i];
  for (size_t i = 0; i < q.precursor_warnings.size(); ++i)
    q.precursor_warnings[i] += f.quality.precursor_warnings[i];
  for (size_t i = 0; i < q.filtered_by.size(); ++i) q.filtered_by[i] += f.quality.filtered_by[i];
}

// The parts' tables joined under the first part's header line.
bool joinTables(const std::vector<Part>& parts, const std::string& path, std::string& failure) {
  OutputFile out;
  if (!out.open(path)) {
    failure = out.error();
    return false;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    // All of the table is held in memory at once, unlike the outputs, which go through in pieces.
    std::optional<std::string> table = readWhole(parts[i].figures.stats_path);
    if (!table) {
      failure = "! " + parts[i].figures.stats_path + " cannot be read.\n";
      return false;
    }
    std::string_view rows = *table;
    // Drops the header of each later table. A table that is a header without a line feed leaves
    // nothing; for an empty one size() - 1 wraps to npos, the + 1 brings it to 0, and nothing is
    // removed.
    if (i > 0) rows.remove_prefix(std::min(rows.find('\n'), rows.size() - 1) + 1);
    if (!out.append(rows)) {
      failure = out.error();
      return false;
    }
  }
  if (out.commit()) return true;
  failure = out.error();
  return false;
}

// "20 ppm" or "0.4 Da", as the summary files hold the tolerance.
void readTolerance(const std::string& text, double& tolerance, bool& ppm) {
  // strtod stops at the blank, so "0.4 Da" gives 0.4 and "20 ppm" gives 20.
  tolerance = std::strtod(text.c_str(), nullptr);
  // The length is tested first because substr would throw on a start before the text. A text under
  // three characters counts as ppm.
  ppm = text.size() < 3 || text.substr(text.size() - 3) == "ppm";
}

}  // namespace

// Returns 1 when the joined files are written, 0 with the reason in `failure`. The order is fixed:
// look for clashing paths, check the parts, build log and report, write the side files, then
// commit the output and write its log.
int mergeParts(const std::string& output, const std::vector<std::string>& paths,
               MergeResult& result, std::string& failure, const std::string& stats_path) {
  // No file the merge writes may be one it reads: a part, or a file beside one.
  OutputPlan plan;
  for (const std::string& path : paths) {
    // The files beside a part are entered whether or not its run wrote them, since the summaries
    // that would tell have not been read yet.
    plan.addInput("part", path);
    plan.addInput("part's summary", summaryPath(path));
    plan.addInput("part's log", logPath(path));
    plan.addInput("part's set-aside records", rejectedPath(path));
    plan.addInput("part's filtered records", filteredPath(path));
  }
  plan.addOutput("output", output);
  plan.addOutput("log", logPath(output), FileNaming::kBeside);
  plan.addOutput("file of set-aside records", rejectedPath(output), FileNaming::kBeside);
  plan.addOutput("file of filtered records", filteredPath(output), FileNaming::kBeside);
  if (!stats_path.empty()) plan.addOutput("table", stats_path);
  // Asked before any file is opened for writing, as writing over a part would destroy what is to
  // be joined.
  if (const std::optional<FileClash> clash = plan.clash()) {
    failure = "! " + clash->text() + "; give another path.\n";
    return 0;
  }
  // Sized once and not grown, so the pointer to parts[0] that readPart gets stays valid.
  std::vector<Part> parts(paths.size());
  long long records = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!readPart(paths[i], static_cast<long long>(i + 1), static_cast<long long>(paths.size()),
                  i == 0 ? nullptr : &parts[0], records, parts[i], failure))
      return 0;
    // The count of records before the next part, which its part line has to agree with.
    records += parts[i].figures.records_read;
  }
  // Looking at the first part is enough, since readPart made the others agree with it.
  if (!stats_path.empty() && parts[0].figures.stats_path.empty()) {
    failure = "! the parts were annotated without --stats: there is no table to join.\n";
    return 0;
  }

  // One run checks the whole library before it annotates, so the check messages of all parts come
  // before the first annotation message. Going part by part would mix the two.
  std::string log(parts[0].dataMessages());
  for (const Part& p : parts) log += p.checkMessages();
  for (const Part& p : parts) log += p.annotationMessages();

  RunReport& report = result.report;
  report.stages_started = report.finished = true;
  std::vector<std::string> rejected, filtered;
  for (const Part& p : parts) {
    // The same pass collects the side files in the order of the parts, leaving out parts that have
    // none.
    addFigures(report, p.figures);
    if (p.figures.rejected_bytes > 0) rejected.push_back(rejectedPath(p.path));
    if (p.figures.filtered_bytes > 0) filtered.push_back(filteredPath(p.path));
  }
  // The first part speaks for all of them here and for the tolerance, as readPart refuses parts
  // that differ.
  const RecordFilters& filters = parts[0].figures.filters;
  double tolerance = 0.0;
  bool ppm = true;
  readTolerance(parts[0].figures.tolerance, tolerance, ppm);
  // Made from the summed figures: a hint can hold for the whole library and not for one part, or
  // the other way round.
  report.hints = runHints(report.quality, ppm, tolerance);
  // The hints end the log, where the parts' own hints were left out.
  for (const std::string& hint : report.hints) log += hint;
  if (filters.any())
    report.filtered_line = filteredLine(report.quality, filters, filteredPath(output));

  OutputFile out;
  // A gzip output is compressed on every core, into the bytes one run writes.
  out.compressWith(static_cast<size_t>(usableCores()));
  if (!out.open(output)) {
    failure = out.error();
    return 0;
  }
  // The parts are decompressed on reading, so gzip and plain part outputs may be mixed, and the
  // output is packed as a whole.
  if (!appendFiles(out, paths, failure)) return 0;
  const std::string rejected_path = rejectedPath(output);
  if (!rejected.empty()) {
    OutputFile set_aside;
    // Each step runs only if the one before it succeeded, and the file gets its place with the
    // commit.
    if (!set_aside.open(rejected_path, FileNaming::kBeside) || !appendFiles(set_aside, rejected, failure) ||
        !set_aside.commit()) {
      // appendFiles has already given its own reason; after a failed open or commit the text is
      // still empty and the file is asked.
      if (failure.empty()) failure = set_aside.error();
      return 0;
    }
    report.rejected_path = rejected_path;
  } else {
    removeEarlierFile(rejected_path);  // an older one, which would not belong to the output
  }
  const std::string filtered_path = filteredPath(output);
  // Joined in the same way as the set-aside records, from the parts whose summary names filtered
  // bytes.
  if (!filtered.empty()) {
    OutputFile kept_out;
    if (!kept_out.open(filtered_path, FileNaming::kBeside) || !appendFiles(kept_out, filtered, failure) ||
        !kept_out.commit()) {
      if (failure.empty()) failure = kept_out.error();
      return 0;
    }
  } else if (filters.any()) {
    removeEarlierFile(filtered_path);  // an older one, which would not belong to the output
  }
  // Comes before the test for an empty result, so the table is there even when no output is
  // written.
  if (!stats_path.empty() && !joinTables(parts, stats_path, failure)) return 0;
  // A library without records has 0 and 0 here and does not count as failed: its output is
  // committed.
  if (report.records_annotated == 0 && report.records_rejected > 0) {
    // As one run on the library: the records set aside, their log and table, and no output.
    out.discard();
    failure = "! no record of the parts was annotated: all " + number(report.records_rejected) +
              " were set aside into " + rejected_path + "; no output written.\n";
    // The reason goes into the log too, and before the log is written. A failure to write that log
    // is added to the message alone.
    log += failure;
    std::string unwritten;
    if (!writeLogFile(output, log, result.log_path, unwritten)) failure += unwritten;
    // Tells mergeMain that files were written although the merge failed.
    result.set_aside_only = true;
    return 0;
  }
  // The output takes its place only now, after the side files and the table have succeeded, so a
  // failure in one of them leaves no joined output.
  if (!out.commit()) {
    failure = out.error();
    return 0;
  }
  if (!writeLogFile(output, log, result.log_path, failure)) return 0;
  // The hints are no messages.
  result.log_messages = std::count(log.begin(), log.end(), '\n') + (!log.empty() && log.back() != '\n') -
                        static_cast<long long>(report.hints.size());
  return 1;
}

}  // namespace velmora
