#include "annotation/record_writer.h"

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "library/byte_words.h"
#include "library/record_lines.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// A peak line as written: its first `blanks` blanks become tabs (m/z, intensity and an old
// annotation are then tab-separated); a run of blanks and tabs around such a blank becomes one
// tab, so that no field is empty.
void appendPeakText(std::string& out, std::string_view text, int blanks) {
  // Most lines are separated by tabs: a look eight bytes at a time tells.
  if (!holdsByte(text, ' ')) {
    out += text;
    return;
  }
  for (; blanks > 0; --blanks) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) break;
    const size_t begin = text.find_last_not_of(" \t", blank);
    const size_t end = text.find_first_not_of(" \t", blank);
    out += text.substr(0, begin == std::string_view::npos ? 0 : begin + 1);
    out += '\t';
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  }
  out += text;
}

// The "Num peaks: " line tells readers how many peak lines follow: it is written with the
// number of peak lines written when the line read says otherwise.
void appendNumPeaksLine(std::string& out, std::string_view line, size_t peaks) {
  constexpr size_t kPrefix = 11;  // "Num peaks: " or "Num Peaks: "
  if (leadingInt(line.substr(kPrefix)) == static_cast<long long>(peaks)) {
    out += line;
    return;
  }
  out += line.substr(0, kPrefix);
  out += std::to_string(peaks);
}

void appendCommentLine(std::string& out, const SpectrumRecord& r, std::string_view comment) {
  out += comment.substr(0, r.comment_insert_at);
  out += r.comment_statistics;
  out += comment.substr(r.comment_insert_at);
}

}  // namespace

void formatRecord(const SpectrumRecord& r, std::string& out, const PlainScratch* plain,
                  std::string_view unit, const GlycoScratch* glyco) {
  for (size_t i = 0; i < r.header_lines.size(); ++i) {
    if (static_cast<int>(i) + 1 == r.comment_line_index)
      appendCommentLine(out, r, r.header_lines[i]);
    else if (i > 0 && i + 1 == r.header_lines.size() && isNumPeaksLine(r.header_lines[i]))
      appendNumPeaksLine(out, r.header_lines[i], r.peaks.size());
    else
      out += r.header_lines[i];
    out += '\n';
    if (i == 0 && !r.added_comment_line.empty()) {
      out += r.added_comment_line;
      out += '\n';
    }
  }
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const Peak& p = r.peaks[i];
    auto labels = [&] {
      if (plain)
        appendPeakLabels(out, *plain, i, unit);
      else
        appendGlycoPeakLabels(out, *glyco, i, unit);
    };
    const bool unlabelled = plain ? plain->labels.empty(i) : glyco->labels.empty(i);
    if (!p.had_annotation && unlabelled) {
      // Most peaks: their line and "?" in one append.
      appendPeakText(out, p.line_text, 1);
      out.append("\t\"?\"\n", 5);
      continue;
    }
    if (p.had_annotation) {
      // New labels first, then the old annotation, inside the old pair of double quotes.
      appendPeakText(out, p.line_text, 2);
      out += '"';
      labels();
      out += ' ';
      out += p.old_annotation;
    } else {
      appendPeakText(out, p.line_text, 1);
      out += "\t\"";
      labels();
      out += '"';
    }
    out += '\n';
  }
  out += '\n';
}

std::string writtenCommentLine(const SpectrumRecord& r) {
  std::string out;
  if (r.comment_line_index > 0)
    appendCommentLine(out, r, r.header_lines[static_cast<size_t>(r.comment_line_index - 1)]);
  return out;
}

}  // namespace velmora
