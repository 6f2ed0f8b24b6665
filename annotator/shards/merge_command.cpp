/*
 * Turns the command line into one call of mergeParts and prints the outcome. The --stats option is
 * taken out first because it has a value, and the remaining words go through readToolArguments.
 * Help, an unknown option, a missing value and too few paths are settled in that order before any
 * part is read. A failed merge is reported on standard error, a successful one as the closing
 * summary on standard output.
 */
#include "shards/merge_command.h"

#include <cstdio>

#include "shards/part_merge.h"
#include "shards/tool_arguments.h"
#include "core/exit_status.h"
#include "run_report/run_summary.h"

namespace velmora {

namespace {

constexpr const char* kUsage =
    "usage: velmora-merge <output.msp> <part 1 output> ... <part N output> [--stats <file.tsv>]\n"
    "                     [--exit-codes=posix]\n";

constexpr const char* kHelp =
    "velmora-merge joins the outputs of Velmora runs on the parts that velmora-split cut, each\n"
    "run with --summary, into <output.msp>, <output.msp>.log and <output.msp>.rejected.msp as one\n"
    "run on the whole library writes them, and prints that run's closing summary (its time is\n"
    "the parts' times added up). Beside each part output it reads <part>.summary, and\n"
    "<part>.log and <part>.rejected.msp when the summary names them. The parts are given in\n"
    "order; a part that is missing, out of place, of another library or changed since its run\n"
    "is refused, and then nothing is written.\n"
    "\n"
    "  --stats <file.tsv>  join the parts' per-record tables (each part run with --stats)\n"
    "  --exit-codes=posix  exit status 0 on success, 1 on failure, 2 on a usage error\n";

}  // namespace

// The first word that is no option is the output, and those after it are the part outputs in
// order. Each return passes through exitStatus, so that --exit-codes=posix holds for usage errors
// as well.
int mergeMain(const std::vector<std::string>& given) {
  // --stats takes a value, which is no part.
  std::vector<std::string> args;
  std::string stats_path;
  bool stats_without_value = false;
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] != "--stats") {
      args.push_back(given[i]);
    } else if (i + 1 < given.size() && !given[i + 1].empty()) {
      // The next word is taken whatever it looks like, and the index skips it, so it does not turn
      // up among the parts. With two --stats options the later value counts.
      stats_path = given[++i];
    } else {
      // Only noted here: whether help was asked for and which exit codes apply is known after the
      // other arguments are read.
      stats_without_value = true;
    }
  }
  const ToolArguments read = readToolArguments(args, {});
  const bool posix = read.posix;
  if (read.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return exitStatus(RunOutcome::kSuccess, posix);
  }
  if (!read.unknown.empty()) {
    std::fprintf(stderr, "velmora-merge: unknown option \"%s\".\n%s", read.unknown.c_str(), kUsage);
    return exitStatus(RunOutcome::kUsageError, posix);
  }
  if (stats_without_value) {
    std::fprintf(stderr, "velmora-merge: option --stats needs a value: the table to write.\n%s", kUsage);
    return exitStatus(RunOutcome::kUsageError, posix);
  }
  std::vector<std::string> paths = read.words;
  // One output and at least one part; a split into a single part can be merged too.
  if (paths.size() < 2) {
    std::fprintf(stderr, "velmora-merge: give the output and the part outputs.\n%s", kUsage);
    return exitStatus(RunOutcome::kUsageError, posix);
  }
  const std::string output = paths[0];
  paths.erase(paths.begin());
  MergeResult result;
  std::string failure;
  if (!mergeParts(output, paths, result, failure, stats_path)) {
    std::fputs(failure.c_str(), stderr);
    // When no record was annotated, the set-aside records and perhaps a log have been written, so
    // this line would be wrong.
    if (!result.set_aside_only) std::fputs("velmora-merge: nothing written.\n", stderr);
    return exitStatus(RunOutcome::kFailure, posix);
  }
  std::printf("velmora-merge: %zu parts joined\n", paths.size());
  // The files a single run names after its log, as far as the merge writes them.
  if (!stats_path.empty()) result.report.files.push_back({"Stats", stats_path});
  std::fputs(summaryText(result.report, output, true, result.log_path, result.log_messages).c_str(),
             stdout);
  return exitStatus(RunOutcome::kSuccess, posix);
}

}  // namespace velmora
