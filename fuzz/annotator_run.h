#pragma once
// The annotator's run state for fuzzing. Loading the dictionaries prepares the isotope
// calculator, which costs far more than annotating a small library, so the shipped data files
// are loaded once and shared by every run: they are const while records are annotated, so
// nothing one input meets reaches the next.

#include <memory>
#include <string>
#include <vector>

#include "chemistry/annotator_context.h"

namespace fuzzing {

// The tables of the shipped data files; loaded on the first call, const after it.
const std::shared_ptr<const velmora::LoadedTables>& shippedTables();

// A context as Velmora's command line `args` (without the program name) sets it, with the
// constants and the shipped tables: the state a run has when it reads the library.
void prepareContext(velmora::AnnotatorContext& ctx, const std::vector<std::string>& args);

}  // namespace fuzzing
