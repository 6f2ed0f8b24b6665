#include "conversion_run.h"

#include "annotator_launch.h"
#include "conversion_report.h"
#include "mgf_index.h"
#include "msfragger_conversion.h"
#include "name_tables.h"
#include "pglyco_conversion.h"
#include "timestamp.h"
#include "user_modifications.h"

namespace trascon {

int runConversion(ConverterJob& job) {
  printTimestamp(*job.console, "~~~~Started converting ");
  loadNameTables(job);
  const Engine engine = job.engine == "pglyco" ? Engine::PGlyco : Engine::MSFragger;
  // Only MSFragger tables name modifications by mass.
  if (engine == Engine::MSFragger && !loadUserModifications(job)) return 0;
  if (!collectRawFiles(job, engine)) return 0;
  if (!indexMgfFiles(job, engine)) return 0;
  const int converted = engine == Engine::PGlyco ? convertPGlyco(job) : convertMSFragger(job);
  if (!converted) return 0;
  reportUnknownModifications(job);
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
