/*
 * Lists the paths a run reads and writes, and opens the files it writes. runPlan only builds the
 * list, while makeRunFiles opens the files into the caller's RunFiles and stops at the first
 * failure. Both work out from the same settings which files are wanted, so a condition changed in
 * one has to change in the other. Both also look at ctx.library_output_fd: from 0 up, the library
 * goes to that descriptor, and there is neither an output path nor a log.
 */
#include "shell/run_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "chemistry/annotator_context.h"
#include "library/earlier_output.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "run_report/summary_file.h"
#include "shell/command_line.h"

namespace velmora {

OutputPlan runPlan(const RunSettings& ctx, const ShellOptions& options) {
  OutputPlan plan;
  plan.addInput("input", ctx.input_path);
  // The data files the run may read, where they are: an output written over one would lose it.
  for (const char* name : {"element_mw.txt", "mod_added.txt"})
    for (const std::string& path :
         {std::string(name), ctx.data_directory.empty() ? std::string() : ctx.data_directory + "/" + name}) {
      // With the error code, a failed lookup counts as an absent file instead of throwing.
      std::error_code error;
      if (!path.empty() && std::filesystem::exists(path, error)) plan.addInput("data file", path);
    }
  const std::string& out = ctx.output_path;
  if (ctx.library_output_fd < 0) plan.addOutput("output", out);
  // The same condition guards the opening of the log in makeRunFiles.
  if (ctx.library_output_fd < 0 && hasLogBeside(out))
    plan.addOutput("log", logPath(out), FileNaming::kBeside);
  if (ctx.skip_invalid)
    plan.addOutput("file of set-aside records", rejectedPath(out), FileNaming::kBeside);
  if (options.summary) plan.addOutput("summary file", summaryPath(out), FileNaming::kBeside);
  if (!ctx.mzspeclib_path.empty()) plan.addOutput("mzSpecLib file", ctx.mzspeclib_path);
  if (!ctx.assay.path.empty()) plan.addOutput("assay library", ctx.assay.path);
  if (!ctx.stats_path.empty()) plan.addOutput("table", ctx.stats_path);
  if (ctx.filters.any())
    plan.addOutput("file of filtered records", filteredPath(out), FileNaming::kBeside);
  if (!options.report_path.empty()) plan.addOutput("report", options.report_path);
  return plan;
}

namespace {

// Logs the error when ok is false and hands ok back, so a caller can test and return in one
// expression.
bool made(Diagnostics& ctx, bool ok, const std::string& error) {
  if (!ok) logFailure(ctx, error);
  return ok;
}

}  // namespace

bool makeRunFiles(AnnotatorContext& ctx, const ShellOptions& options, RunFiles& files) {
  const std::string& out = ctx.output_path;
  // A file named *.gz is compressed with every thread of the run.
  const size_t threads = static_cast<size_t>(std::max(1, ctx.threads));
  for (OutputFile* file : {&files.output, &files.mzspeclib, &files.assay, &files.stats, &files.filtered,
                           &files.report})
    file->compressWith(threads);
  if (ctx.library_output_fd >= 0) {
    if (!made(ctx, files.output.openDescriptor(ctx.library_output_fd), files.output.error()))
      return false;
  } else if (!files.output.open(out)) {
    logFailure(ctx, files.output.heldByAnotherRun()
                        ? "! " + out + " is being written by another run (it holds " +
                              temporaryPath(out) + "); this run writes nothing.\n"
                        : files.output.error());
    return false;
  }
  // Looked at under the lock, so that no other run replaces it meanwhile.
  if (ctx.library_output_fd < 0 && !options.force && holdsUnannotatedRecords(out)) {
    logFailure(ctx, "! " + out + " exists and its records carry no annotation: it looks like a "
                    "library, not an output. Give another output path, or --force to replace "
                    "it.\n");
    return false;
  }
  if (ctx.library_output_fd < 0 && hasLogBeside(out) &&
      !made(ctx, files.log.open(out), files.log.error()))
    return false;
  // The other files, made in this order, so that the first that cannot be made is the one told.
  struct Wanted {
    // The file member is a reference, so opening a row's file opens the one in the caller's
    // RunFiles.
    bool wanted;
    OutputFile& file;
    std::string path;
    FileNaming naming;
  };
  const Wanted wanted[] = {
      {ctx.skip_invalid, files.rejected, rejectedPath(out), FileNaming::kBeside},
      {!ctx.mzspeclib_path.empty(), files.mzspeclib, ctx.mzspeclib_path, FileNaming::kGiven},
      {!ctx.assay.path.empty(), files.assay, ctx.assay.path, FileNaming::kGiven},
      {!ctx.stats_path.empty(), files.stats, ctx.stats_path, FileNaming::kGiven},
      {ctx.filters.any(), files.filtered, filteredPath(out), FileNaming::kBeside},
      {!options.report_path.empty(), files.report, options.report_path, FileNaming::kGiven},
      {options.summary, files.summary, summaryPath(out), FileNaming::kBeside},
  };
  // A row that is not wanted is skipped without being opened, and a failure leaves the later rows
  // unopened. With only a stats path and options.summary set, the stats file is opened first and
  // the summary last.
  for (const Wanted& w : wanted)
    if (w.wanted && !made(ctx, w.file.open(w.path, w.naming), w.file.error())) return false;
  return true;
}

}  // namespace velmora
