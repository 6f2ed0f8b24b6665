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
    // Kept only once whole: a copy cut short by want of memory would be taken up, half made,
    // by the thread's next piece.
    auto copy = std::make_unique<AnnotatorContext>();
    static_cast<RunSettings&>(*copy) = run_;
    copy->loaded = run_.loaded;
    worker = std::move(copy);
  }
  return *worker;
}

}  // namespace velmora
