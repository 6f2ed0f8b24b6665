#include "chemistry/annotator_context.h"

namespace velmora {

AnnotatorContext& ThreadContexts::of(size_t thread) {
  std::unique_ptr<AnnotatorContext>& worker = contexts_[thread];
  if (!worker) {
    worker = std::make_unique<AnnotatorContext>();
    static_cast<RunSettings&>(*worker) = run_;
    static_cast<LoadedTables&>(*worker) = run_;
  }
  return *worker;
}

}  // namespace velmora
