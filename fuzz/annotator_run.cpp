/*
 * Builds the annotator state that fuzz runs start from, combining a command line with one set of
 * shipped tables kept for the whole process. A failed load or a refused command line is reported
 * through finding().
 */
#include "annotator_run.h"

#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"
#include "shell/command_line.h"
#include "workspace.h"

namespace fuzzing {

namespace {

std::shared_ptr<const velmora::LoadedTables> loadShipped() {
  velmora::AnnotatorContext ctx;
  ctx.data_directory = VELMORA_DATA_DIR;
  ctx.verbose = 0;
  velmora::setConstants(ctx);
  if (!velmora::loadRunTables(ctx)) finding("the shipped data files do not load: " + ctx.log);
  // Shared ownership keeps the tables alive after this local context is gone.
  return ctx.loaded;
}

}  // namespace

const std::shared_ptr<const velmora::LoadedTables>& shippedTables() {
  static const std::shared_ptr<const velmora::LoadedTables> tables = loadShipped();
  return tables;
}

void prepareContext(velmora::AnnotatorContext& ctx, const std::vector<std::string>& args) {
  velmora::ShellOptions options;
  std::string error;
  if (velmora::readCommandLine(args, ctx, options, error) != velmora::CommandLineResult::kRun)
    finding("the fuzzer's command line is refused: " + error);
  // Set after the arguments are read, so that this folder and the thread count below replace
  // whatever the command line put there.
  ctx.data_directory = VELMORA_DATA_DIR;
  // Two threads: the pool and the writer's ordering are fuzzed too, at little cost an input.
  ctx.threads = 2;
  velmora::setConstants(ctx);
  ctx.loaded = shippedTables();
}

}  // namespace fuzzing
