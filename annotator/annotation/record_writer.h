#pragma once
// The annotated records as written.

#include <cstdint>
#include <string>
#include <string_view>


namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
struct SpectrumRecord;

// The record as written: header lines, annotated peak lines, an empty line; appended to `out`.
// The labels come from `plain` or else `glyco`, the scratch of the path that annotated the
// record.
void formatRecord(const SpectrumRecord& r, std::string& out, const PlainScratch* plain,
                  std::string_view unit, const GlycoScratch* glyco);
// The record's Comment line with its statistics, as written.
std::string writtenCommentLine(const SpectrumRecord& r);

}  // namespace velmora
