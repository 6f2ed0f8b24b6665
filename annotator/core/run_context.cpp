/*
 * Messages gather in `log`; spilling moves them to the log file and advances `log_spilled`, so a
 * text's offset in the whole log stays the same wherever it lies. Reading back takes the file's
 * part first, then memory, as one text.
 */
#include "core/run_context.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora {

void spillLog(Diagnostics& ctx) {
  if (ctx.log_fd < 0 || ctx.log_spill_failed || ctx.log.empty()) return;
  size_t done = 0;
  while (done < ctx.log.size()) {
    // The explicit offset leaves the descriptor's file position out of play; a short write goes on
    // from `done`.
    const ssize_t n = ::pwrite(ctx.log_fd, ctx.log.data() + done, ctx.log.size() - done,
                               ctx.log_spilled + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept in memory from here on; the run's LogFile tells the file could not be written.
      ctx.log_spill_failed = true;
      // `log_spilled` has not moved, so a partly written text is still read from memory alone, not
      // twice.
      return;
    }
    done += static_cast<size_t>(n);
  }
  ctx.log_spilled += static_cast<int64_t>(ctx.log.size());
  ctx.log.clear();
}

void forEachLogLine(const Diagnostics& ctx,
                    const std::function<void(std::string_view line, int64_t offset)>& visit) {
  std::string carry;  // a line begun in the previous piece
  int64_t line_start = 0;
  auto lines = [&](std::string_view piece) {
    for (size_t feed; (feed = piece.find('\n')) != std::string_view::npos;) {
      // Pieces "ab\nc" and "d\n" give "ab\n" at 0 and "cd\n" at 3.
      carry.append(piece.substr(0, feed + 1));
      visit(carry, line_start);
      line_start += static_cast<int64_t>(carry.size());
      carry.clear();
      piece.remove_prefix(feed + 1);
    }
    carry.append(piece);
  };
  std::string buffer(size_t{1} << 16, '\0');
  for (int64_t at = 0; at < ctx.log_spilled;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(buffer.size(), ctx.log_spilled - at));
    const ssize_t n = ::pread(ctx.log_fd, buffer.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lines(std::string_view(buffer.data(), static_cast<size_t>(n)));
    at += n;
  }
  // A line that the file's part left open goes on in memory.
  lines(ctx.log);
  // A last line without its newline is visited too.
  if (!carry.empty()) visit(carry, line_start);
}

void logMessage(Diagnostics& ctx, std::string_view text) {
  ctx.message_builder << text;
  ctx.message_text = ctx.message_builder.str();
  ctx.log += ctx.message_text;
  // Empties the text, or the next message would repeat this one; clear() resets only the stream's
  // state.
  ctx.message_builder.str("");
  ctx.message_builder.clear();
}

void logFailure(Diagnostics& ctx, std::string_view text) {
  logMessage(ctx, text);
  ctx.ok = 0;
}

}  // namespace velmora
