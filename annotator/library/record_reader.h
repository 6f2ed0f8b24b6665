#pragma once
// Reads a record from its lines: the header fields, the header lines and the peaks.

#include <cstddef>

namespace velmora {

struct Diagnostics;
struct RecordLines;
struct SpectrumRecord;

void readRecordHeader(const RecordLines& lines, SpectrumRecord& r, Diagnostics& ctx,
                      size_t& peak_start);
void readRecordPeaks(const RecordLines& lines, size_t peak_start, SpectrumRecord& r);

}  // namespace velmora
