#pragma once
// Reads a record from its lines: the header fields, the header lines and the peaks.

#include <cstddef>
#include <string_view>

namespace velmora {

struct Diagnostics;
struct RecordLines;
struct SpectrumRecord;

void readRecordHeader(const RecordLines& lines, SpectrumRecord& r, Diagnostics& ctx,
                      size_t& peak_start);
// The peaks: those read with the lines (lines.peaks) first, then the peak lines from
// lines.lines[peak_start] on.
void readRecordPeaks(const RecordLines& lines, size_t peak_start, SpectrumRecord& r);

// A pass for LibraryScanner::next: the common peak line that begins `text` (a plain decimal
// m/z, blanks or tabs, a plain decimal intensity, and no quote or carriage return up to the
// line feed) read into lines.peaks, its numbers as readRecordPeaks reads them from the line;
// returns its length with the line feed, 0 for any other line.
size_t readCommonPeakLine(std::string_view text, RecordLines& lines);

}  // namespace velmora
