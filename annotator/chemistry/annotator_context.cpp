#include "chemistry/annotator_context.h"

#include "chemistry/dictionaries.h"

namespace velmora {

int loadRunTables(AnnotatorContext& ctx) {
  auto tables = std::make_shared<LoadedTables>();
  const int ok = loadDictionaries(ctx, *tables, ctx);
  ctx.loaded = std::move(tables);
  return ok;
}

AnnotatorContext& ThreadContexts::of(size_t thread) {
  std::unique_ptr<AnnotatorContext>& worker = contexts_[thread];
  if (!worker) {
    worker = std::make_unique<AnnotatorContext>();
    static_cast<RunSettings&>(*worker) = run_;
    worker->loaded = run_.loaded;
  }
  return *worker;
}

}  // namespace velmora
