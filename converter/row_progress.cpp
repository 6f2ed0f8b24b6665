/*
 * Draws and removes a one-line row counter on standard error and counts a table's lines beforehand
 * to give it a total. A RowProgress has to come from startRowProgress before it is advanced, since
 * its two times are set there. Its `drawn` field links drawing with clearing: it says how many
 * columns have to be blanked, and zero means the line is empty. ProgressClearingBuffer clears
 * through the same object, so the next due redraw simply puts the line back.
 */
#include "row_progress.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace trascon {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds to the nearest second, and zero, negative or NaN input gives 0:00. 65 seconds read 1:05
// and 3725 read 1:02:05.
std::string clock(double seconds) {
  const long long total = seconds > 0 ? std::llround(seconds) : 0;
  char buffer[48];
  if (total >= 3600)
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  return buffer;
}

void draw(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string rowProgressText(long long rows, long long total, double seconds) {
  std::string text = "Converting: " + std::to_string(rows) + " of " + std::to_string(total) + " rows";
  // The integer division cuts off the fraction, so 4999 of 5000 rows still read 99 %.
  if (total > 0) text += " (" + std::to_string(rows * 100 / total) + " %)";
  if (seconds > 0 && rows > 0) {
    const double rate = rows / seconds;
    text += ", " + std::to_string(std::llround(rate)) + " rows/s, " + clock(seconds) + " elapsed";
    // With more rows than the total the time left would be negative, so it is dropped.
    if (total >= rows) text += ", " + clock((total - rows) / rate) + " left";
  }
  return text;
}

long long countTableRows(const std::string& path) {
  std::ifstream table(path, std::ios::binary);
  long long lines = 0;
  char last = '\n';
  char buffer[1 << 16];
  // The last block usually falls short and fails the read, so gcount decides whether bytes are
  // left to count.
  while (table.read(buffer, sizeof buffer) || table.gcount() > 0) {
    const std::streamsize n = table.gcount();
    lines += std::count(buffer, buffer + n, '\n');
    last = buffer[n - 1];
  }
  if (last != '\n') ++lines;  // a last line without its line feed
  return lines > 0 ? lines - 1 : 0;
}

bool outputSharesTerminal() {
  struct stat out {}, err {};
  return isatty(STDERR_FILENO) == 1 && fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
         out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

RowProgress startRowProgress(long long total) {
  RowProgress progress;
  progress.total = total;
  progress.start = progress.last_draw = Clock::now();
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) progress.width = size.ws_col;
  return progress;
}

void advanceRowProgress(RowProgress& progress, long long rows) {
  const auto now = Clock::now();
  // last_draw begins at the start time, so a run under 250 ms draws nothing.
  if (now - progress.last_draw < std::chrono::milliseconds(250)) return;
  progress.last_draw = now;
  std::string text = rowProgressText(rows, progress.total, std::chrono::duration<double>(now - progress.start).count());
  // A line as wide as the terminal would wrap, and the carriage return then reach only its end.
  if (text.size() >= progress.width) text.resize(progress.width - 1);
  const std::size_t shown = text.size();
  // Blanks overwrite the tail of a longer earlier line.
  if (shown < progress.drawn) text.append(progress.drawn - shown, ' ');
  draw("\r" + text);
  progress.drawn = std::max(shown, progress.drawn);
}

void clearRowProgress(RowProgress& progress) {
  if (progress.drawn == 0) return;
  draw("\r" + std::string(progress.drawn, ' ') + "\r");
  progress.drawn = 0;
}

int ProgressClearingBuffer::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  clearRowProgress(progress_);
  return target_->sputc(traits_type::to_char_type(c));
}

std::streamsize ProgressClearingBuffer::xsputn(const char* text, std::streamsize count) {
  clearRowProgress(progress_);
  return target_->sputn(text, count);
}

}  // namespace trascon
