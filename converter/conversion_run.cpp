#include "conversion_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "annotator_launch.h"
#include "conversion_report.h"
#include "mgf_index.h"
#include "msfragger_conversion.h"
#include "msp_output.h"
#include "name_tables.h"
#include "pglyco_conversion.h"
#include "row_progress.h"
#include "table_check.h"
#include "timestamp.h"
#include "user_modifications.h"

namespace trascon {

namespace {

int convert(ConverterJob& job, Engine engine, MspOutput& output, MspOutput& not_written) {
  return engine == Engine::PGlyco ? convertPGlyco(job, output, &not_written)
                                  : convertMSFragger(job, output, &not_written);
}

// The conversion with its row progress. When standard output writes to the same terminal, the
// console's messages go through a buffer that removes the line before them.
int convertShowingRows(ConverterJob& job, Engine engine, MspOutput& output, MspOutput& not_written) {
  RowProgress progress = startRowProgress(countTableRows(job.input_path));
  std::ostream* const console = job.console;
  console->flush();
  ProgressClearingBuffer buffer(console->rdbuf(), progress);
  std::ostream clearing_console(&buffer);
  if (outputSharesTerminal()) job.console = &clearing_console;
  job.on_row = [&progress](long long rows) { advanceRowProgress(progress, rows); };
  const int converted = convert(job, engine, output, not_written);
  clearRowProgress(progress);
  job.console->flush();
  job.console = console;
  job.on_row = nullptr;
  return converted;
}

std::string fileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder given with -o or --spectra that is not one stops the run before anything is read.
bool folderUsable(const ConverterJob& job, const std::string& option, const std::string& folder) {
  if (folder.empty()) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    *job.console << option << " " << folder << ": " << std::strerror(errno) << ".\n";
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *job.console << option << " " << folder << ": " << std::strerror(ENOTDIR) << ".\n";
    return false;
  }
  return true;
}

// The list of rows not written is kept only when a row was not written; one left by an earlier
// run of the same output would otherwise pass for this run's.
int finishNotWrittenList(ConverterJob& job, MspOutput& list, const std::string& path) {
  if (job.counts.rows > job.counts.records) {
    if (list.finish()) return 1;
    reportOutputWriteFailure(*job.console, list, path);
    return 0;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  return 1;
}

}  // namespace

std::string conversionOutputPath(const ConverterJob& job) {
  const Engine engine = engineOf(job);
  const std::string path =
      engine == Engine::PGlyco ? pglycoOutputPath(job.input_path) : msfraggerOutputPath(job.input_path);
  if (job.output_directory.empty()) return path;
  const std::string& folder = job.output_directory;
  return folder + (folder.back() == '/' ? "" : "/") + fileName(path);
}

int runConversion(ConverterJob& job, bool show_progress) {
  printTimestamp(*job.console, "~~~~Started converting ");
  loadNameTables(job);
  const Engine engine = engineOf(job);
  // Only MSFragger tables name modifications by mass.
  if (engine == Engine::MSFragger && !loadUserModifications(job)) return 0;
  if (!folderUsable(job, "-o", job.output_directory) || !folderUsable(job, "--spectra", job.spectra_directory))
    return 0;
  if (!checkResultTable(job, engine)) return 0;
  // Both files are created before any row is read: a place that cannot be written stops the run
  // before the work, and nothing is half made.
  job.output_path = conversionOutputPath(job);
  MspOutput output(job.output_path);
  if (!output.isOpen()) {
    reportOutputOpenFailure(*job.console, output, job.output_path);
    return 0;
  }
  const std::string list_path = job.output_path + std::string(kNotWrittenSuffix);
  MspOutput not_written(list_path);
  if (!not_written.isOpen()) {
    reportOutputOpenFailure(*job.console, not_written, list_path);
    return 0;
  }
  not_written.write("line\tspectrum\treason\n");
  if (!collectRawFiles(job, engine)) return 0;
  if (!indexMgfFiles(job, engine)) return 0;
  for (const std::string& line : job.spectrum_file_lines) *job.console << line;
  const int converted = show_progress ? convertShowingRows(job, engine, output, not_written)
                                      : convert(job, engine, output, not_written);
  if (!converted) return 0;
  reportUnknownModifications(job);
  if (job.counts.records == 0) {
    reportNoRecords(job);
    return 0;
  }
  if (!finishNotWrittenList(job, not_written, list_path)) return 0;
  reportRowCounts(job, job.counts.rows > job.counts.records ? list_path : std::string());
  printTimestamp(*job.console, "~~~~Finished converting ");
  if (job.annotate == 1) return launchAnnotator(job);
  return 1;
}

}  // namespace trascon
