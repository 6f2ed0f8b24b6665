/*
 * Builds a SpectrumRecord from the lines that LibraryScanner cuts. readCommonPeakLine can run
 * first, as the scanner's pass, and leaves the peaks it could read in lines.peaks.
 * readRecordHeader then takes the Name line and what follows up to "Num peaks: ", and hands on
 * through peak_start and next_line_index where the peaks begin. readRecordPeaks joins both sources
 * in file order; it must come after the header, whose Comment line resets max_intensity.
 */
#include "library/record_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/run_context.h"
#include "core/numbers.h"
#include "library/byte_words.h"
#include "library/inline_marks.h"
#include "library/record_fields.h"
#include "library/record_lines.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// Stored intensities are capped so that the sums of a record's intensities stay exact.
constexpr double kMaxStoredIntensity = 1e15;

// The fraction is dropped and one is added, so 10.7 is stored as 11 and 0.4 as 1; tallyRecord
// takes the one off again. NaN and the caps are dealt with first, since casting NaN or an
// out-of-range double to int64_t is undefined.
int64_t storedIntensity(double value) {
  if (std::isnan(value)) value = 0.0;
  if (value > kMaxStoredIntensity) value = kMaxStoredIntensity;
  if (value < -kMaxStoredIntensity) value = -kMaxStoredIntensity;
  return static_cast<int64_t>(std::trunc(value)) + 1;
}

}  // namespace

void readRecordHeader(const RecordLines& lines, SpectrumRecord& r, Diagnostics& ctx,
                      size_t& peak_start) {
  const std::string_view name = lines.lines[0].text;
  r.name_line_number = lines.lines[0].number;
  const size_t slash = name.find('/');
  // Inline marks ("M(O)") are left out: the modification text places the modifications.
  r.sequence = readInlineMarks(namePeptide(name)).residues;
  r.charge = slash == std::string::npos
                 ? 0
                 : static_cast<int32_t>(leadingInt(name.substr(slash + 1)));
  // "PEPCIDEK/2_1(3,C,CAM)" gives the modification text "1(3,C,CAM)", and a Mods= in the Comment
  // line is then passed over.
  if (size_t underscore = name.find('_'); underscore != std::string::npos) {
    r.mods = name.substr(underscore + 1);
    r.mods_in_name = 1;
  } else {
    r.mods_in_name = 0;
  }
  r.header_lines.clear();
  r.header_lines.push_back(name);
  // The Name line counts as index 1, so the next line is 2, and a comment_line_index of 0 can mean
  // that there is no Comment line.
  r.next_line_index = 2;
  size_t i = 1;
  for (; i < lines.lines.size(); ++i) {
    const std::string_view line = lines.lines[i].text;
    const int index = r.next_line_index++;
    r.header_lines.push_back(line);
    ctx.line_number = lines.lines[i].number;
    if (startsWith(line, "Comment")) {
      r.comment_line_number = lines.lines[i].number;
      r.comment_line_index = index;
      r.max_intensity = 0;
      if (!r.mods_in_name) modsFromComment(line, r.mods);
      r.precursor_mz = 0.0;
      if (size_t at = line.find(" Parent="); at != std::string::npos)
        r.precursor_mz = leadingDouble(line.substr(at + 8));
    }
    // Stepping past this line makes peak_start the first line after it; when no such line exists,
    // peak_start ends at lines.size() and no kept line is read as a peak.
    if (isNumPeaksLine(line)) {
      ++i;
      break;
    }
  }
  peak_start = i;
}

// Nothing is added to lines.peaks until the whole line has passed, so a return of 0 leaves no
// half-read peak behind and the scanner keeps that line for readRecordPeaks.
size_t readCommonPeakLine(std::string_view text, RecordLines& lines) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  Peak peak;
  double intensity = 0.0;
  // The numbers stop at the line feed, which is no digit, point or exponent.
  const char* p = readPlainDecimal(begin, end, peak.peak_mz);
  if (!p || p == end || !blank(*p)) return 0;
  while (p < end && blank(*p)) ++p;
  p = readPlainDecimal(p, end, intensity);
  if (!p) return 0;
  // The rest of the line, eight bytes at a time: no quote, no carriage return. Most lines end
  // with the intensity.
  size_t i = static_cast<size_t>(p - begin);
  const size_t n = text.size();
  size_t length = n;  // the last line of the text, without a line feed
  if (i < n && text[i] == '\n') {
    peak.peak_intensity = storedIntensity(intensity);
    peak.line_text = text.substr(0, i);
    lines.peaks.push_back(peak);
    return i + 1;
  }
  // The words only find the first of the three marks; the byte loop below decides what it means,
  // and also walks the last bytes when fewer than eight are left.
  if constexpr (kByteWords) {
    for (; i + 8 <= n; i += 8) {
      const uint64_t w = wordAt(begin + i);
      const uint64_t marks = bytesEqual(w, '\n') | bytesEqual(w, '"') | bytesEqual(w, '\r');
      if (!marks) continue;
      i += firstMarked(marks);
      break;
    }
  }
  for (; i < n; ++i) {
    if (text[i] == '"' || text[i] == '\r') return 0;
    if (text[i] == '\n') break;
  }
  if (i < n) length = i + 1;
  peak.peak_intensity = storedIntensity(intensity);
  peak.line_text = text.substr(0, i);
  lines.peaks.push_back(peak);
  return length;
}

void readRecordPeaks(const RecordLines& lines, size_t peak_start, SpectrumRecord& r) {
  r.first_peak_index = r.next_line_index;
  r.peaks.reserve(lines.peaks.size() + (peak_start < lines.lines.size() ? lines.lines.size() - peak_start : 0));
  r.peaks.insert(r.peaks.end(), lines.peaks.begin(), lines.peaks.end());
  for (const Peak& p : lines.peaks) r.max_intensity = std::max(r.max_intensity, p.peak_intensity);
  r.next_line_index += static_cast<int32_t>(lines.peaks.size());
  for (size_t i = peak_start; i < lines.lines.size(); ++i) {
    const std::string_view line = lines.lines[i].text;
    if (isEmptyLine(line)) break;
    Peak p;
    PlainPeakLine plain;
    size_t quote;
    if (readPlainPeakLine(line, plain)) {
      p.peak_mz = plain.mz;
      p.peak_intensity = storedIntensity(plain.intensity);
      // The numbers hold no quote.
      quote = line.find('"', plain.rest);
    } else {
      p.peak_mz = leadingDouble(line);
      p.peak_intensity = storedIntensity(leadingDouble(fromSecondToken(line)));
      quote = line.find('"');
    }
    if (p.peak_intensity > r.max_intensity) r.max_intensity = p.peak_intensity;
    if (quote != std::string::npos) {
      p.line_text = line.substr(0, quote);
      p.old_annotation = line.substr(quote + 1);
      p.had_annotation = true;
    } else {
      p.line_text = line;
    }
    r.peaks.push_back(std::move(p));
    r.next_line_index++;
  }
}

}  // namespace velmora
