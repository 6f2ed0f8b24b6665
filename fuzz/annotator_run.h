#pragma once
// The annotator's run state for fuzzing. Loading the dictionaries prepares the isotope
// calculator, which costs far more than annotating a small library, so the shipped data files
// are loaded once; every run gets its own copy of the tables, so that nothing one input adds
// (glycan rows, cached compositions) reaches the next.

#include <string>
#include <vector>

#include "chemistry/annotator_context.h"

namespace fuzzing {

// The tables of the shipped data files; loaded on the first call, const after it.
const velmora::LoadedTables& shippedTables();

// A context as Velmora's command line `args` (without the program name) sets it, with the
// constants and a copy of the shipped tables: the state a run has when it reads the library.
void prepareContext(velmora::AnnotatorContext& ctx, const std::vector<std::string>& args);

}  // namespace fuzzing
