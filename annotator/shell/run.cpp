#include "shell/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "annotation/assay_library.h"
#include "chemistry/annotator_context.h"
#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"
#include "core/exit_status.h"
#include "core/ordered_pool.h"
#include "core/stop_signal.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "report/quality_report.h"
#include "run_report/diagnostic_groups.h"
#include "run_report/log_file.h"
#include "run_report/progress_line.h"
#include "run_report/run_summary.h"
#include "run_report/summary_file.h"
#include "shell/command_line.h"
#include "shell/console_streams.h"
#include "shell/mod_listing.h"
#include "shell/run_files.h"
#include "shell/version.h"

namespace velmora {

namespace {

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Two paths name one file when their texts are equal or when both exist with the same
// device and inode (lib.msp and ./lib.msp, or a link): writing the output would then
// destroy the input before it is read.
// The input "-" is standard input, the output "-" standard output (`output_fd`).
bool inputIsOutput(const std::string& a, const std::string& b, int output_fd) {
  if (a == "-" && b == "-") return false;
  if (a == b) return true;
  struct stat sa {}, sb {};
  const bool read_a = a == "-" ? ::fstat(STDIN_FILENO, &sa) == 0 : ::stat(a.c_str(), &sa) == 0;
  const bool read_b = b == "-" ? ::fstat(output_fd, &sb) == 0 : ::stat(b.c_str(), &sb) == 0;
  if (!read_a || !read_b) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void printTime(const char* word) {
  const std::time_t now = std::time(nullptr);
  char buf[64];
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &local);
  std::printf("\n%s at %s\n", word, buf);
}

// "20 ppm", "0.4 Da": the tolerance the run matches with.
std::string toleranceText(const RunSettings& ctx) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, ctx.tolerance.value).ptr;
  return std::string(buf, end) + (ctx.tolerance.ppm ? " ppm" : " Da");
}

// "Data files: element_mw.txt and mod_added.txt from the working directory": where the
// tables of the run came from, the working directory's copies or the installed ones.
std::string dataFilesLine(const AnnotatorContext& ctx) {
  const auto from = [&ctx](const std::string& path) {
    const std::string installed = ctx.data_directory + "/";
    return !ctx.data_directory.empty() && path.rfind(installed, 0) == 0 ? ctx.data_directory
                                                                         : "the working directory";
  };
  const std::string element_from = from(ctx.tables().element_file),
                    mod_from = from(ctx.tables().mod_file);
  if (element_from == mod_from)
    return "Data files: element_mw.txt and mod_added.txt from " + element_from + "\n";
  return "Data files: element_mw.txt from " + element_from + ", mod_added.txt from " + mod_from +
         "\n";
}

// The last message of the log, with its line feed.
std::string lastMessage(const AnnotatorContext& ctx) {
  std::string last;
  forEachLogLine(ctx, [&](std::string_view line, int64_t) {
    if (line.size() > 1) last = line;
  });
  return last;
}

// Whether the annotated library is at the output path (all of it, or the records before a
// failure).
bool outputWritten(const RunSettings& ctx, const RunReport& report) {
  return ctx.library_output_fd >= 0 ? report.finished : fileExists(ctx.output_path);
}

int runStages(AnnotatorContext& ctx, RunReport& report, const ConsoleStreams& console,
              RunFiles& files) {
  // The run's threads, started while the tables load and kept for every pass.
  std::optional<WorkerThreads> workers;
  if (ctx.threads > 1) workers.emplace(static_cast<size_t>(ctx.threads));
  WorkerThreads* const kept = workers ? &*workers : nullptr;
  if (!loadRunTables(ctx)) return 0;
  if (ctx.verbose) std::fputs(dataFilesLine(ctx).c_str(), stdout);
  LibraryText library;
  LibraryCheck check;
  ThreadContexts contexts(ctx);
  report.check_log_begin = logEnd(ctx);
  const int checked = checkLibraryFormat(ctx, library, &check, &contexts, kept);
  report.check_log_end = logEnd(ctx);
  report.part = library.part();
  report.records_read = check.records;
  if (!checked) {
    if (!ctx.skip_invalid) report.records_faulty = static_cast<long long>(check.faulty.size());
    return 0;
  }
  // The records to annotate: those the check refused are set aside with --skip-invalid.
  const long long to_annotate =
      report.records_read - static_cast<long long>(ctx.skip_invalid ? check.faulty.size() : 0);
  std::unique_ptr<RejectedRecords> rejected;
  if (ctx.skip_invalid)
    rejected = std::make_unique<RejectedRecords>(files.rejected, std::move(check.faulty));
  // The title annotateLibrary prints, which the line begins with.
  ProgressLine progress =
      startProgress("Annotate spectra:", to_annotate,
                    ctx.verbose && console.error_is_terminal, console.output_shares_terminal);
  const auto open = [](OutputFile& file) { return file.isOpen() ? &file : nullptr; };
  RecordFiles record_files{files.output, open(files.mzspeclib), open(files.stats),
                           open(files.filtered), open(files.assay)};
  const int annotated = annotateLibrary(ctx, library, record_files, [&](const WrittenRecord& record, const GatheredRecord* figures) {
    addRecord(report, record.tally);
    addAssayRecord(report.assay, record.assay);
    addRecordQuality(report.quality, record);
    if (figures && report.on_record) report.on_record(record, *figures);
    advanceProgress(progress, report.records_annotated);
    // Removed before the stage prints its "done".
    if (report.records_annotated == to_annotate) clearProgress(progress);
  }, rejected.get(), report.figures, &contexts, kept);
  clearProgress(progress);
  report.outputs_discarded = record_files.discarded;
  if (rejected) {
    report.records_rejected = rejected->count();
    report.rejected_path = rejected->path();
  }
  if (annotated) {
    if (ctx.filters.any())
      report.filtered_line = filteredLine(report.quality, ctx.filters, filteredPath(ctx.output_path));
    // The hints stand at the end of the summary and in the log.
    report.hints = runHints(report.quality, ctx.tolerance.ppm != 0, ctx.tolerance.value);
    if (!ctx.assay.path.empty() && report.assay.no_time > 0)
      report.hints.push_back("Hint: " + std::to_string(report.assay.no_time) +
                             (report.assay.no_time == 1 ? " record has" : " records have") +
                             " no retention time (iRT=, RT= or RetentionTime= in the Comment) and "
                             "stayed out of the assay library; DIA tools such as OpenMS refuse a "
                             "transition without one.\n");
    for (const std::string& hint : report.hints) logMessage(ctx, hint);
  }
  return annotated;
}

long long lineCount(const AnnotatorContext& ctx) {
  long long n = 0;
  // The hints are no messages.
  forEachLogLine(ctx, [&](std::string_view line, int64_t) {
    n += line.substr(0, kHintMark.size()) != kHintMark;
  });
  return n;
}

// The log without the format check's messages beyond its first faulty records, when a log file
// holds them.
LogLines shownLog(const AnnotatorContext& ctx, const std::string& log_path) {
  return [&ctx, &log_path](const std::function<void(std::string_view)>& visit) {
    const bool cut = ctx.records_cut != 0 && !log_path.empty();
    const std::string cut_line = "! " + std::to_string(ctx.records_cut) +
                                 " more faulty records, named in " + log_path + "\n";
    bool cut_shown = false;
    forEachLogLine(ctx, [&](std::string_view line, int64_t at) {
      // The hints close the summary instead.
      if (line.substr(0, kHintMark.size()) == kHintMark) return;
      if (cut && at >= ctx.console_cut_begin && !cut_shown) {
        visit(cut_line);
        cut_shown = true;
      }
      if (!cut || at < ctx.console_cut_begin || at >= ctx.console_cut_end) visit(line);
    });
    if (cut && !cut_shown) visit(cut_line);
  };
}

// The files the run wrote besides its output and log, in the order the closing summary names
// them. A file a later option writes is named here.
void nameWrittenFiles(const RunSettings& ctx, const ShellOptions& options, bool report_written,
                      bool summary_written, RunReport& report) {
  if (!report.stages_started) return;
  if (!ctx.mzspeclib_path.empty() && fileExists(ctx.mzspeclib_path))
    report.files.push_back({"mzSpecLib", ctx.mzspeclib_path});
  if (!ctx.assay.path.empty() && fileExists(ctx.assay.path))
    report.files.push_back({"Assay library", assaySummary(ctx.assay.path, report.assay, ctx.assay.min_fragments)});
  if (!ctx.stats_path.empty() && fileExists(ctx.stats_path))
    report.files.push_back({"Stats", ctx.stats_path});
  if (report_written) report.files.push_back({"Report", options.report_path});
  if (summary_written) report.files.push_back({"Summary file", summaryPath(ctx.output_path)});
}

// A path as the summary file records it: absolute, "-" (a standard stream) as it is.
std::string recordedPath(const std::string& path) {
  if (path.empty() || path == "-") return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// Where the run's results come from, as the summary file records it.
RunProvenance provenanceOf(const AnnotatorContext& ctx, const ShellOptions& options,
                           const std::vector<std::string>& args, std::time_t started) {
  RunProvenance p;
  p.version = versionNumber();
  p.revision = buildRevision();
  std::vector<std::string> words{"Velmora"};
  words.insert(words.end(), args.begin(), args.end());
  p.command = shellCommand(words);
  char buf[32];
  std::tm utc{};
  gmtime_r(&started, &utc);
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  p.started = buf;
  p.input = recordedPath(ctx.input_path);
  p.output = recordedPath(ctx.output_path);
  p.element_file = ctx.tables().element_file;
  p.mod_file = ctx.tables().mod_file;
  p.threads = ctx.threads;
  p.mzspeclib = recordedPath(ctx.mzspeclib_path);
  p.report = recordedPath(options.report_path);
  p.assay_library = recordedPath(ctx.assay.path);
  return p;
}

// After the run: the diagnostics (cut short by kind when a log file holds them all), the
// failures of the files written after the log and the closing summary. Only those failures
// are told with messages off.
void printClosing(const AnnotatorContext& ctx, const RunReport& report,
                  const ConsoleStreams& console, const std::string& log_path,
                  const std::string& late_errors) {
  const std::string diagnostics =
      ctx.verbose ? consoleDiagnostics(shownLog(ctx, log_path), log_path) + late_errors
                  : late_errors;
  std::fflush(stdout);
  std::fputs(diagnostics.c_str(), console.diagnostics);
  std::fflush(console.diagnostics);
  if (!ctx.verbose || !report.stages_started) return;
  // A stage that failed leaves its title open on standard output.
  const bool line_open =
      !report.finished && (diagnostics.empty() || console.diagnostics != stdout);
  if (line_open) std::fputc('\n', stdout);
  std::fputs(summaryText(report, ctx.output_path, outputWritten(ctx, report), log_path, lineCount(ctx))
                 .c_str(),
             stdout);
}

}  // namespace

int runSequence(AnnotatorContext& ctx, RunReport& report, const ConsoleStreams& console,
                const ShellOptions& options, RunFiles& files) {
  ctx.ok = 1;
  ctx.log.clear();
  ctx.records_cut = 0;
  if (ctx.verbose)
    std::printf("Input: %s\nOutput: %s\n", ctx.input_path.c_str(), ctx.output_path.c_str());
  if (ctx.input_path != "-" && !fileExists(ctx.input_path)) logFailure(ctx, "! input " + ctx.input_path + " not found.\n");
  if (inputIsOutput(ctx.input_path, ctx.output_path, ctx.library_output_fd))
    logFailure(ctx, "! Input and output are the same. Please change the output file.\n");
  if (!ctx.ok) return 0;
  // Every file of the run is made before anything is read, the output's first.
  if (!makeRunFiles(ctx, options, files)) return 0;
  report.stages_started = true;
  // Written to standard output, the run keeps no log file (its messages are on the console).
  if (files.log.isOpen()) files.log.attach(ctx);
  const auto start = std::chrono::steady_clock::now();
  std::printf("\n%s: Tolerance: %s", bannerName().c_str(), toleranceText(ctx).c_str());
  // A silent run prints nothing after the banner: its line ends here.
  if (ctx.verbose) printTime("Started");
  else std::fputc('\n', stdout);
  std::fflush(stdout);
  setConstants(ctx);
  report.finished = runStages(ctx, report, console, files) != 0;
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!report.finished) {
    report.stop_message = lastMessage(ctx);
    return 0;
  }
  if (ctx.verbose) printTime("Finished");
  return ctx.ok;
}

std::string installedDataDirectory() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0) return {};
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  // Named in messages and in the summary file: without the "bin/.." step.
  return std::filesystem::path(exe.substr(0, slash)).parent_path().string() + "/share/velmora";
}

int velmoraMain(const std::vector<std::string>& args, const std::string& data_directory) {
  const std::time_t started = std::time(nullptr);
  AnnotatorContext ctx;
  ctx.data_directory = data_directory;
  ShellOptions options;
  options.posix_statuses = posixStatusesRequested(std::getenv("VELMORA_EXIT_CODES"));
  ConsoleStreams console = consoleStreams();
  std::string error;
  switch (readCommandLine(args, ctx, options, error)) {
    case CommandLineResult::kHelp:
      std::fputs(helpText(), stdout);
      return 0;
    case CommandLineResult::kVersion:
      std::printf("%s\n", versionText().c_str());
      return 0;
    case CommandLineResult::kUsage:
      std::fputs(usageText(), stdout);
      return exitStatus(RunOutcome::kUsageError, options.posix_statuses);
    case CommandLineResult::kBadOption:
      std::fprintf(console.diagnostics, "%s\n", error.c_str());
      return exitStatus(RunOutcome::kUsageError, options.posix_statuses);
    case CommandLineResult::kListMods:
      return exitStatus(listModifications(ctx) ? RunOutcome::kSuccess : RunOutcome::kFailure,
                        options.posix_statuses);
    case CommandLineResult::kRun:
      break;
  }
  // The library to standard output: every console text goes to standard error instead.
  if (ctx.output_path == "-" || ctx.output_path == "/dev/stdout") {
    std::fflush(stdout);
    ctx.output_path = "-";
    ctx.library_output_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (ctx.library_output_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
      std::fprintf(stderr, "Velmora: standard output cannot be written.\n");
      return exitStatus(RunOutcome::kFailure, options.posix_statuses);
    }
    console = consoleStreams();
  }
  // No file the run writes may be one it reads or another one it writes; the input given as
  // the output keeps its own message.
  if (const std::optional<FileClash> clash = runPlan(ctx, options).clash();
      clash && !(clash->first.role == "input" && clash->second.role == "output")) {
    std::fprintf(console.diagnostics, "Velmora: %s; give another path.\n", clash->text().c_str());
    return exitStatus(RunOutcome::kUsageError, options.posix_statuses);
  }
  installStopHandlers();
  RunReport report;
  QualityReport quality;
  if (!options.report_path.empty()) {
    quality = startQualityReport(options.report_path, options.report_records, ctx);
    report.figures = &quality.settings;
    report.on_record = [&quality](const WrittenRecord& record, const GatheredRecord& figures) {
      collectRecord(quality, record, figures);
    };
  }
  RunFiles files;
  int status = runSequence(ctx, report, console, options, files);
  // Only a run that went through the library knows that a name is not in it.
  if (!options.report_path.empty() && report.finished)
    for (const std::string& name : recordsNotFound(quality))
      logMessage(ctx, "! --report-records: no annotated record is named " + name +
                          "; the report draws none for it.\n");
  const std::string log_path = report.stages_started ? files.log.finish(ctx) : "";
  // Files written after the log; their failures are told after its messages.
  std::string late_errors;
  if (files.log.failed()) {
    late_errors += files.log.error();
    status = 0;
  }
  bool report_written = false, summary_written = false;
  // A run that was stopped or whose input changed leaves no report either.
  if (files.report.isOpen() && report.stages_started && !report.outputs_discarded) {
    report_written = writeQualityReport(quality, ctx, report, toleranceText(ctx),
                                        outputWritten(ctx, report), files.report);
    if (!report_written) {
      late_errors += files.report.error();
      status = 0;
    }
  }
  if (files.summary.isOpen()) {
    summary_written =
        writeSummaryFile(files.summary, ctx, report, provenanceOf(ctx, options, args, started),
                         toleranceText(ctx), status != 0);
    if (!summary_written) {
      late_errors += files.summary.error();
      status = 0;
    }
  }
  // A silent run that fails still says why, in one line: the last message of its log.
  if (!ctx.verbose && !status && late_errors.empty()) late_errors = lastMessage(ctx);
  if (!late_errors.empty() && late_errors.back() != '\n') late_errors += '\n';
  nameWrittenFiles(ctx, options, report_written, summary_written, report);
  printClosing(ctx, report, console, log_path, late_errors);
  std::fflush(stdout);
  return exitStatus(status ? RunOutcome::kSuccess : RunOutcome::kFailure, options.posix_statuses);
}

}  // namespace velmora
