#pragma once
// One progress line on a terminal (standard error), redrawn in place at most four times a
// second and removed at the end. The owner decides whether there is a terminal to draw on.

#include <chrono>
#include <cstdint>
#include <string>

namespace velmora {

struct ProgressLine {
  bool enabled = false;
  // Standard output shows the stage title on the same terminal line: the line begins with the
  // title, and removing it leaves the title standing for the text that follows it.
  bool keep_title = false;
  std::string title;
  int64_t total = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point last_draw;
  size_t drawn = 0;  // characters now on the terminal line
  size_t width = 80;  // of the terminal
};

ProgressLine startProgress(const std::string& title, int64_t total, bool enabled,
                           bool keep_title);
// Redraws the line when a quarter of a second has passed since the start or the last drawing.
void advanceProgress(ProgressLine& p, int64_t done);
void clearProgress(ProgressLine& p);

// "Annotate spectra: 1200 of 5000 records (24 %), 800 records/s, 0:01 elapsed, 0:05 left".
std::string progressText(const std::string& title, int64_t done, int64_t total, double seconds);
// "0:07", "12:05", "1:02:03".
std::string clockText(double seconds);
// "4.20 s" below a minute, else as clockText.
std::string durationText(double seconds);
// "12.5 %": the share of part in whole (0 when whole is 0).
std::string percentText(double part, double whole);

}  // namespace velmora
