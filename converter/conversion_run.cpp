#include "conversion_run.h"

#include "annotator_launch.h"
#include "mgf_index.h"
#include "msfragger_conversion.h"
#include "name_tables.h"
#include "pglyco_conversion.h"
#include "timestamp.h"

namespace trascon {

int runConversion(ConverterJob& job) {
  printTimestamp(*job.console, "~~~~Started converting ");
  loadNameTables(job);
  const Engine engine = job.engine == "pglyco" ? Engine::PGlyco : Engine::MSFragger;
  if (!collectRawFiles(job, engine)) return 0;
  if (!indexMgfFiles(job, engine)) return 0;
  const int converted = engine == Engine::PGlyco ? convertPGlyco(job) : convertMSFragger(job);
  if (!converted) return 0;
  printTimestamp(*job.console, "~~~~Finished converting ");
  if (job.annotate == 1) launchAnnotator(job);
  return 1;
}

}  // namespace trascon
