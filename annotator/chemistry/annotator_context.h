#pragma once
// The state of a whole run in three parts: the settings, the loaded tables and the
// diagnostics. Filled at start; while records are annotated only the diagnostics change
// (and, on the glycopeptide path, the glycan rows of mod_formulas and the formula cache).

#include <memory>
#include <vector>

#include "chemistry/loaded_tables.h"
#include "core/run_context.h"

namespace velmora {

struct AnnotatorContext : RunSettings, LoadedTables, Diagnostics {};

// The contexts of the threads that check and annotate records, kept from the check to the
// annotation: each holds the run's settings and a copy of its tables (the glycopeptide path
// changes its own), with diagnostics of its own. A thread makes its context when it first needs
// one, so that the copies are made side by side.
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
