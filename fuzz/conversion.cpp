/*
 * Runs one conversion inside the fuzzing workspace and judges the MSP text it leaves.
 * convertAndCheck clears the old output, converts, then has checkRecords walk the layout of the
 * text and checkPeakLinesTaken put the same file through the annotator's own format check.
 * Problems are reported through finding().
 */
#include "conversion.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "annotator_run.h"
#include "chemistry/annotator_context.h"
#include "conversion_run.h"
#include "converter_job.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "msfragger_conversion.h"
#include "pglyco_conversion.h"
#include "text_lines.h"

namespace fuzzing {

namespace {

// Each nextLine call takes a line off the front of msp, so the calls must follow the record's
// layout. After "Num peaks: 2" come two non-empty lines, then the empty one that closes the
// record.
void checkRecords(std::string_view msp) {
  for (long long record = 1; !msp.empty(); ++record) {
    const std::string where = "written record " + std::to_string(record);
    if (!startsWith(nextLine(msp), "Name: ")) finding(where + " has no Name line first");
    if (!startsWith(nextLine(msp), "Comments: ")) finding(where + " has no Comments line second");
    const std::string_view count_line = nextLine(msp);
    if (!startsWith(count_line, "Num peaks: ")) finding(where + " has no Num peaks line third");
    // The prefix "Num peaks: " is 11 characters long, so the count starts at index 11.
    const long long peaks = std::stoll(std::string(count_line.substr(11)));
    for (long long p = 0; p < peaks; ++p)
      if (nextLine(msp).empty()) finding(where + " has fewer peak lines than Num peaks says");
    if (!nextLine(msp).empty()) finding(where + " has more peak lines than Num peaks says");
  }
}

// Every peak line written is one the annotator takes: one it refuses stops it on the whole
// library. (Modification names without a row are the user's to add, and not looked at.)
void checkPeakLinesTaken(const Workspace& folder, const std::string& msp) {
  velmora::AnnotatorContext ctx;
  fuzzing::prepareContext(ctx, {msp, folder.path("annotated.msp"), "-p", "n"});
  velmora::LibraryText library;
  velmora::LibraryCheck check;
  velmora::checkLibraryFormat(ctx, library, &check);
  // The refusals are found by their wording in the log, so this search text must match the format
  // check's message.
  for (std::string_view rest = ctx.log; !rest.empty();) {
    const std::string_view line = nextLine(rest);
    if (line.find(": peak line \"") != std::string_view::npos)
      finding("the annotator refuses a written peak line: " + std::string(line.substr(0, 300)));
  }
}

}  // namespace

void convertAndCheck(const Workspace& folder, const std::string& table, const std::string& engine) {
  trascon::ConverterJob job;
  job.input_path = folder.path(table);
  job.engine = engine;
  job.data_directory = VELMORA_DATA_DIR;
  std::ostringstream console;
  job.console = &console;
  const std::string output = engine == "pglyco" ? trascon::pglycoOutputPath(job.input_path)
                                                : trascon::msfraggerOutputPath(job.input_path);
  // Inputs reuse the same file names; an output left by an earlier one would otherwise be checked
  // as this run's.
  std::remove(output.c_str());
  // The outcome is not looked at: a table the converter refuses is no finding, only a malformed
  // output is.
  trascon::runConversion(job);
  const std::string msp = readFile(output);
  checkRecords(msp);
  if (!msp.empty()) checkPeakLinesTaken(folder, output);
}

}  // namespace fuzzing
