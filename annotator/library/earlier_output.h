#pragma once
// What an existing file at the output path holds, before a run replaces it. An annotated
// library has a quoted annotation on every peak line; a file whose first records with peaks
// carry none is a library, most likely the input of another run given as the output by
// mistake (the two paths swapped), and replacing it would lose it.

#include <string>

namespace velmora {

// Whether `path` is a regular file (plain or gzip) whose first record with peak lines carries
// no annotation on any of them. False for a missing or empty file, one without records, one
// that cannot be read and one that is annotated.
bool holdsUnannotatedRecords(const std::string& path);

}  // namespace velmora
