#include "annotation/record_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

namespace {

// A peak line as written: its first `blanks` blanks become tabs (m/z, intensity and an old
// annotation are then tab-separated).
void appendPeakText(std::string& out, std::string_view text, int blanks) {
  for (; blanks > 0; --blanks) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) break;
    out += text.substr(0, blank);
    out += '\t';
    text.remove_prefix(blank + 1);
  }
  out += text;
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

OutputLibrary::~OutputLibrary() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputLibrary::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  written_ = 0;
  return fd_ >= 0;
}

int OutputLibrary::write(const SpectrumRecord& r, AnnotatorContext& ctx,
                         const PlainScratch* plain, const GlycoScratch* glyco) {
  buffer_.clear();
  formatRecord(r, buffer_, plain, ctx.tolerance_unit, glyco);
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Leave the file holding only the records written completely.
      const bool cut = ::ftruncate(fd_, written_) == 0;
      (void)cut;  // the message tells where the good records end either way
      logFailure(ctx, "! " + ctx.output_path +
                          " cannot be written (is the disk full?); the records before line " +
                          std::to_string(r.name_line_number) + " are complete.\n");
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  written_ += static_cast<int64_t>(buffer_.size());
  return 1;
}

int OutputLibrary::close(AnnotatorContext& ctx) {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) {
    logFailure(ctx, "! " + ctx.output_path + " cannot be written (is the disk full?).\n");
    return 0;
  }
  return 1;
}

}  // namespace velmora
