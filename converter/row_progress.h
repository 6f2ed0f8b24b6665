// The progress of a conversion over the rows of its table, as one line on standard error when
// that is a terminal: redrawn at most four times a second and removed at the end. Console
// messages written meanwhile take the line away first, so that none is written into it.
#pragma once

#include <chrono>
#include <cstddef>
#include <streambuf>
#include <string>

namespace trascon {

struct RowProgress {
  long long total = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point last_draw;
  std::size_t drawn = 0;  // characters now on the terminal line
  std::size_t width = 80;
};

RowProgress startRowProgress(long long total);
// Redraws the line when a quarter of a second has passed since the start or the last drawing.
void advanceRowProgress(RowProgress& progress, long long rows);
void clearRowProgress(RowProgress& progress);

// "Converting: 1200 of 5000 rows (24 %), 800 rows/s, 0:01 elapsed, 0:05 left".
std::string rowProgressText(long long rows, long long total, double seconds);
// The rows of a table after its header line.
long long countTableRows(const std::string& path);
// Whether standard output writes to the terminal the line is drawn on.
bool outputSharesTerminal();

// Passes console text on to `target`, removing the progress line before it.
class ProgressClearingBuffer : public std::streambuf {
 public:
  ProgressClearingBuffer(std::streambuf* target, RowProgress& progress)
      : target_(target), progress_(progress) {}

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override { return target_->pubsync(); }

 private:
  std::streambuf* target_;
  RowProgress& progress_;
};

}  // namespace trascon
