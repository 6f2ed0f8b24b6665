/*
 * Takes one job object through a whole run, from the name tables to the optional annotator, with
 * the steps passing their results on inside it. The order is fixed by those results: the raw file
 * names come from the result table, the MGF index is built from those names, and the rows are
 * converted against that index. A step that reports 0 ends the run with 0.
 */
#include "conversion_run.h"

#include <ostream>

#include "annotator_launch.h"
#include "conversion_report.h"
#include "mgf_index.h"
#include "msfragger_conversion.h"
#include "name_tables.h"
#include "pglyco_conversion.h"
#include "row_progress.h"
#include "timestamp.h"
#include "user_modifications.h"

namespace trascon {

namespace {

int convert(ConverterJob& job, Engine engine) {
  return engine == Engine::PGlyco ? convertPGlyco(job) : convertMSFragger(job);
}

// The conversion with its row progress. When standard output writes to the same terminal, the
// console's messages go through a buffer that removes the line before them.
int convertShowingRows(ConverterJob& job, Engine engine) {
  RowProgress progress = startRowProgress(countTableRows(job.input_path));
  std::ostream* const console = job.console;
  console->flush();
  ProgressClearingBuffer buffer(console->rdbuf(), progress);
  std::ostream clearing_console(&buffer);
  if (outputSharesTerminal()) job.console = &clearing_console;
  job.on_row = [&progress](long long rows) { advanceRowProgress(progress, rows); };
  const int converted = convert(job, engine);
  clearRowProgress(progress);
  job.console->flush();
  // The redirected console and the row callback refer to locals of this function, so both are
  // taken out of the job before those are destroyed.
  job.console = console;
  job.on_row = nullptr;
  return converted;
}

}  // namespace

int runConversion(ConverterJob& job, bool show_progress) {
  printTimestamp(*job.console, "~~~~Started converting ");
  loadNameTables(job);
  // Any text but "pglyco", the empty one included, selects MSFragger.
  const Engine engine = job.engine == "pglyco" ? Engine::PGlyco : Engine::MSFragger;
  // Only MSFragger tables name modifications by mass.
  if (engine == Engine::MSFragger && !loadUserModifications(job)) return 0;
  if (!collectRawFiles(job, engine)) return 0;
  if (!indexMgfFiles(job, engine)) return 0;
  const int converted = show_progress ? convertShowingRows(job, engine) : convert(job, engine);
  if (!converted) return 0;
  reportUnknownModifications(job);
  // A conversion can succeed without writing a record, and the run still returns 0.
  if (job.counts.records == 0) {
    reportNoRecords(job);
    return 0;
  }
  reportRowCounts(job);
  printTimestamp(*job.console, "~~~~Finished converting ");
  if (job.annotate == 1) return launchAnnotator(job);
  return 1;
}

}  // namespace trascon
