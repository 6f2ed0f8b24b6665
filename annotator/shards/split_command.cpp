/*
 * Turns the command line of a split into an exit status. The arguments are checked first, and a
 * fault in them ends the run with a message and the usage on stderr before splitLibrary is called.
 * Accepted arguments go into an AnnotatorContext, which carries the settings into the split and
 * brings its messages back in its log; the counts come back in a SplitResult and are reported on
 * stdout. Every way out passes through exitStatus, so the chosen convention holds for success,
 * failure and usage errors alike.
 */
#include "shards/split_command.h"

#include <charconv>
#include <cstdio>

#include "chemistry/annotator_context.h"
#include "core/exit_status.h"
#include "core/stop_signal.h"
#include "core/usable_cores.h"
#include "shards/library_split.h"
#include "shards/tool_arguments.h"

namespace velmora {

namespace {

constexpr const char* kUsage =
    "usage: velmora-split <library.msp> <parts> <folder> [--skip-invalid] [--exit-codes=posix]\n";

// The range of <parts> is plain text here, while readParts and its error message use kMostParts;
// the two must be kept in step.
constexpr const char* kHelp =
    "velmora-split checks a library as Velmora does and cuts it at record boundaries into\n"
    "<parts> parts, <folder>/part-1.msp to part-<parts>.msp, for Velmora runs on several cores or\n"
    "machines; velmora-merge joins what they write into what one run writes.\n"
    "\n"
    "  <parts>             1 to 10000; parts past the record count hold no record\n"
    "  <folder>            a new or empty folder\n"
    "  --skip-invalid      as Velmora's: the records the check refuses stay in their parts, whose\n"
    "                      runs with --skip-invalid set them aside; without it such a library\n"
    "                      gives no part, and its messages are those of a single run\n"
    "  --exit-codes=posix  exit status 0 on success, 1 on failure, 2 on a usage error\n"
    "\n"
    "Each part begins with a line \"#velmora-part ...\" that tells Velmora where it stands in\n"
    "the library, so that its messages name the library's line numbers. mod_added.txt and\n"
    "element_mw.txt are read as by Velmora: run the split and the parts in one working folder.\n";

// 1 to kMostParts, digits only.
bool readParts(const std::string& text, int64_t& parts) {
  // Six characters at most keep the value below a million, so the conversion cannot overflow.
  // Leading zeros count: "007" gives 7, but "0000007" is refused for its length.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The result needs no check: by now the text is one to six digits, which always convert.
  std::from_chars(text.data(), text.data() + text.size(), parts);
  return parts >= 1 && parts <= kMostParts;
}

// Returns the status, so that a caller can report and leave in one statement.
int usageError(const std::string& message, bool posix) {
  std::fprintf(stderr, "%s\n%s", message.c_str(), kUsage);
  return exitStatus(RunOutcome::kUsageError, posix);
}

}  // namespace

int splitMain(const std::vector<std::string>& args, const std::string& data_directory) {
  const ToolArguments read = readToolArguments(args, {"--skip-invalid"});
  const bool posix = read.posix;
  // Help comes before the other checks, so it needs no library, part count or folder.
  if (read.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return exitStatus(RunOutcome::kSuccess, posix);
  }
  if (!read.unknown.empty())
    return usageError("velmora-split: unknown option \"" + read.unknown + "\".", posix);
  const std::vector<std::string>& paths = read.words;
  if (paths.size() != 3)
    return usageError("velmora-split: give the library, the number of parts and the folder.", posix);
  AnnotatorContext ctx;
  ctx.data_directory = data_directory;
  ctx.verbose = 0;
  ctx.threads = usableCores();  // the format check's
  // --skip-invalid is the one flag named to readToolArguments above, so a non-empty list means it
  // was given. With a second flag there, this line would have to look for the name.
  ctx.skip_invalid = !read.flags.empty();
  int64_t parts = 0;
  if (!readParts(paths[1], parts))
    return usageError("velmora-split: the number of parts is a whole number from 1 to " +
                          std::to_string(kMostParts) + ", not \"" + paths[1] + "\".",
                      posix);
  if (paths[2].empty()) return usageError("velmora-split: the folder is an empty text.", posix);
  ctx.input_path = paths[0];
  installStopHandlers();
  SplitResult result;
  if (!splitLibrary(ctx, parts, paths[2], result)) {
    // The messages of a single run on the library, as its log file would hold them.
    std::fputs(ctx.log.c_str(), stderr);
    std::fputs("velmora-split: no parts written.\n", stderr);
    return exitStatus(RunOutcome::kFailure, posix);
  }
  std::printf("velmora-split: %lld records of %s in %lld parts, %s to %s\n",
              static_cast<long long>(result.records), ctx.input_path.c_str(),
              static_cast<long long>(parts), partPath(paths[2], 1).c_str(),
              partPath(paths[2], parts).c_str());
  // Records fill the first parts, so the empty ones are at the end: 5 records in 8 parts report
  // "parts 6 to 8 hold", 7 in 8 report "part 8 holds".
  if (result.records < parts) {
    const std::string empty = result.records + 1 == parts
                                  ? "part " + std::to_string(parts) + " holds"
                                  : "parts " + std::to_string(result.records + 1) + " to " +
                                        std::to_string(parts) + " hold";
    std::printf("velmora-split: %s no record\n", empty.c_str());
  }
  if (result.refused > 0)
    std::printf("velmora-split: %lld of the records are refused by the format check; they stay "
                "in their parts, whose runs set them aside (--skip-invalid)\n",
                static_cast<long long>(result.refused));
  return exitStatus(RunOutcome::kSuccess, posix);
}

}  // namespace velmora
