#pragma once
// Appends an annotated record to the output library.

#include <string>

namespace velmora {

struct AnnotatorContext;
struct SpectrumRecord;

// The record as written: header lines, annotated peak lines, an empty line.
std::string formatRecord(const SpectrumRecord& r);

// Appends the record to the output file; 0 (with a message in the log) when the file cannot be
// opened or written, in which case the output is cut back to the records before this one.
int writeRecord(SpectrumRecord& r, AnnotatorContext& ctx);

}  // namespace velmora
