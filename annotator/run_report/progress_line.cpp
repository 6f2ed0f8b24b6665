#include "run_report/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

size_t terminalWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void draw(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string clockText(double seconds) {
  const long long total = seconds > 0 ? std::llround(seconds) : 0;
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  char buf[48];
  if (h > 0)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", m, s);
  return buf;
}

std::string durationText(double seconds) {
  if (seconds >= 60) return clockText(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", seconds);
  return buf;
}

std::string percentText(double part, double whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %%", whole > 0 ? 100.0 * part / whole : 0.0);
  return buf;
}

std::string progressText(const std::string& title, int64_t done, int64_t total, double seconds) {
  std::string text = title + " " + std::to_string(done) + " of " + std::to_string(total) +
                     " records";
  if (total > 0) text += " (" + std::to_string(done * 100 / total) + " %)";
  if (seconds > 0 && done > 0) {
    const double rate = done / seconds;
    text += ", " + std::to_string(std::llround(rate)) + " records/s";
    text += ", " + clockText(seconds) + " elapsed";
    if (total >= done) text += ", " + clockText((total - done) / rate) + " left";
  }
  return text;
}

ProgressLine startProgress(const std::string& title, int64_t total, bool enabled,
                           bool keep_title) {
  ProgressLine p;
  p.enabled = enabled;
  p.keep_title = keep_title;
  p.title = title;
  p.total = total;
  p.start = p.last_draw = Clock::now();
  if (enabled) p.width = terminalWidth();
  return p;
}

void advanceProgress(ProgressLine& p, int64_t done) {
  if (!p.enabled) return;
  const auto now = Clock::now();
  if (now - p.last_draw < kRedrawInterval) return;
  p.last_draw = now;
  const double seconds = std::chrono::duration<double>(now - p.start).count();
  std::string text = progressText(p.title, done, p.total, seconds);
  // A line as wide as the terminal would wrap, and the carriage return then reach only the
  // second half.
  if (text.size() >= p.width) text.resize(p.width - 1);
  const size_t shown = text.size();
  if (shown < p.drawn) text.append(p.drawn - shown, ' ');
  draw("\r" + text);
  p.drawn = std::max(shown, p.drawn);
}

void clearProgress(ProgressLine& p) {
  if (p.drawn == 0) return;
  const std::string kept = p.keep_title ? p.title : "";
  draw("\r" + kept + std::string(p.drawn - std::min(p.drawn, kept.size()), ' ') + "\r" + kept);
  p.drawn = 0;
}

}  // namespace velmora
