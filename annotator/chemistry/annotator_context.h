#pragma once
// The state of a whole run in three parts: the settings, the loaded tables and the
// diagnostics. The tables are loaded before the first record and are const from then on: every
// thread reads the same ones. While records are annotated only the diagnostics change, each
// thread's in its own context.

#include <memory>
#include <vector>

#include "chemistry/loaded_tables.h"
#include "core/run_context.h"

namespace velmora {

struct AnnotatorContext : RunSettings, Diagnostics {
  // Shared by the run's context and the threads' contexts; replaced only by loadRunTables.
  std::shared_ptr<const LoadedTables> loaded = std::make_shared<const LoadedTables>();
  const LoadedTables& tables() const { return *loaded; }
};

// The dictionary stage: loads the tables into the context. 0 when they do not load (the
// diagnostics tell why).
int loadRunTables(AnnotatorContext& ctx);

// The contexts of the threads that check and annotate records, kept from the check to the
// annotation: each holds the run's settings and its tables, with diagnostics of its own.
class ThreadContexts {
 public:
  explicit ThreadContexts(const AnnotatorContext& run) : run_(run) {}
  // Room for `threads` contexts; called before the threads start.
  void reserve(size_t threads) {
    if (contexts_.size() < threads) contexts_.resize(threads);
  }
  // The context of thread `thread` (below the reserved count); only that thread calls this.
  AnnotatorContext& of(size_t thread);

 private:
  const AnnotatorContext& run_;
  std::vector<std::unique_ptr<AnnotatorContext>> contexts_;
};

}  // namespace velmora
