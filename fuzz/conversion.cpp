#include "conversion.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "conversion_run.h"
#include "converter_job.h"
#include "msfragger_conversion.h"
#include "pglyco_conversion.h"

namespace fuzzing {

namespace {

std::string_view nextLine(std::string_view& text) {
  const size_t feed = text.find('\n');
  const std::string_view line = text.substr(0, feed);
  text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  return line;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void checkRecords(std::string_view msp) {
  for (long long record = 1; !msp.empty(); ++record) {
    const std::string where = "written record " + std::to_string(record);
    if (!startsWith(nextLine(msp), "Name: ")) finding(where + " has no Name line first");
    if (!startsWith(nextLine(msp), "Comments: ")) finding(where + " has no Comments line second");
    const std::string_view count_line = nextLine(msp);
    if (!startsWith(count_line, "Num peaks: ")) finding(where + " has no Num peaks line third");
    const long long peaks = std::stoll(std::string(count_line.substr(11)));
    for (long long p = 0; p < peaks; ++p)
      if (nextLine(msp).empty()) finding(where + " has fewer peak lines than its Num peaks line says");
    if (!nextLine(msp).empty()) finding(where + " has more peak lines than its Num peaks line says");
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
  std::remove(output.c_str());
  trascon::runConversion(job);
  checkRecords(readFile(output));
}

}  // namespace fuzzing
