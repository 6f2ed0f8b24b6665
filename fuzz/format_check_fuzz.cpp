// The library format check on any input: it reads the library (mapped, gzip-decompressed,
// encoding checked) and names the faulty records. Besides crashes and sanitizer reports, a
// finding is a list of faulty records that is not ascending within the records read, or a
// message line longer than the check's bounded excerpts allow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "annotator_run.h"
#include "chemistry/annotator_context.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "text_lines.h"
#include "workspace.h"

namespace {

using fuzzing::finding;

// A message repeats at most 200 characters of an input line; with the names and modification
// texts it quotes, a message line stays far below this.
constexpr size_t kLongestMessageLine = 2000;

const fuzzing::Workspace& workspace() {
  static const fuzzing::Workspace folder("fuzz-format_check");
  return folder;
}

void checkMessages(const std::string& log) {
  for (std::string_view rest = log; !rest.empty();) {
    const std::string_view line = fuzzing::nextLine(rest);
    if (line.size() > kLongestMessageLine)
      finding("a message line of " + std::to_string(line.size()) + " characters: " +
              std::string(line.substr(0, 300)) + "...");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace();
  fuzzing::shippedTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  workspace().write("input.msp", data, size);
  velmora::AnnotatorContext ctx;
  fuzzing::prepareContext(ctx, {workspace().path("input.msp"), workspace().path("output.msp"),
                                "-p", "n"});
  velmora::LibraryText library;
  velmora::LibraryCheck check;
  velmora::checkLibraryFormat(ctx, library, &check);
  long long previous = -1;
  for (long long ordinal : check.faulty) {
    if (ordinal <= previous || ordinal >= check.records)
      finding("faulty record " + std::to_string(ordinal) + " out of order or beyond the " +
              std::to_string(check.records) + " records read");
    previous = ordinal;
  }
  checkMessages(ctx.log);
  return 0;
}
