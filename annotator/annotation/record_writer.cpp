#include "annotation/record_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

std::string formatRecord(const SpectrumRecord& r) {
  std::string out;
  size_t size = r.added_comment_line.size() + 2;
  for (const auto& [index, line] : r.header_lines) size += line.size() + 1;
  for (const Peak& p : r.peaks) size += p.peak_text.size() + p.peak_annotation.size() + 8;
  out.reserve(size);
  for (const auto& [index, line] : r.header_lines) {
    out += line;
    out += '\n';
    if (index == 1 && !r.added_comment_line.empty()) {
      out += r.added_comment_line;
      out += '\n';
    }
  }
  for (const Peak& p : r.peaks) {
    out += p.peak_text;
    const bool unassigned = p.peak_annotation.size() < 2;
    const std::string_view labels =
        unassigned ? std::string_view("?") : std::string_view(p.peak_annotation).substr(2);
    if (p.had_annotation) {
      // New labels first, then the old annotation, inside the old pair of double quotes.
      out += '"';
      out += labels;
      out += p.old_annotation;
    } else {
      out += "\t\"";
      out += labels;
      out += '"';
    }
    out += '\n';
  }
  out += '\n';
  return out;
}

int writeRecord(SpectrumRecord& r, AnnotatorContext& ctx) {
  std::ofstream out(ctx.output_path, std::ios::app | std::ios::binary);
  if (!out.is_open()) {
    logFailure(ctx, "! " + ctx.output_path + " cannot open.\n");
    return 0;
  }
  std::error_code ec;
  const auto size_before = std::filesystem::file_size(ctx.output_path, ec);
  const std::string text = formatRecord(r);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (out.fail()) {
    // Leave the file holding only the records written completely.
    if (!ec) std::filesystem::resize_file(ctx.output_path, size_before, ec);
    logFailure(ctx, "! " + ctx.output_path +
                        " cannot be written (is the disk full?); the records before line " +
                        std::to_string(r.name_line_number) + " are complete.\n");
    return 0;
  }
  return 1;
}

}  // namespace velmora
