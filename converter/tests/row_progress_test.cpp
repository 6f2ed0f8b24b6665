// The row progress of a conversion: its text, the row count of a table, and the console buffer
// that removes the line before a message.
#include <gtest/gtest.h>

#include <sstream>

#include "command_line.h"
#include "row_progress.h"
#include "test_support.h"

namespace trascon {
namespace {

TEST(TrasconRowProgress, LineTellsRowsTotalRateElapsedAndLeft) {
  EXPECT_EQ(rowProgressText(1200, 5000, 1.5), "Converting: 1200 of 5000 rows (24 %), 800 rows/s, 0:02 elapsed, 0:05 left");
  EXPECT_EQ(rowProgressText(0, 7, 0.2), "Converting: 0 of 7 rows (0 %)");
  EXPECT_EQ(rowProgressText(7200, 7201, 3600), "Converting: 7200 of 7201 rows (99 %), 2 rows/s, 1:00:00 elapsed, 0:01 left");
}

TEST(TrasconRowProgress, RowsAreTheLinesAfterTheHeader) {
  testing::ScratchDir dir;
  const std::pair<const char*, long long> cases[] = {
      {"", 0}, {"header\n", 0}, {"header\nrow\nrow\n", 2}, {"header\nrow\nrow", 2}, {"header\r\nrow\r\n", 1}};
  for (const auto& [text, rows] : cases) EXPECT_EQ(countTableRows(dir.write("t.tsv", text)), rows) << text;
  EXPECT_EQ(countTableRows(dir.file("absent.tsv")), 0);
}

TEST(TrasconRowProgress, MessagesTakeTheLineAwayFirst) {
  std::ostringstream target;
  RowProgress progress;
  progress.drawn = 3;  // as if a line were on the terminal
  ProgressClearingBuffer buffer(target.rdbuf(), progress);
  std::ostream console(&buffer);
  console << "line 4 (run1.5.5.2): 1 peak line left out.\n";
  EXPECT_EQ(progress.drawn, 0u);
  EXPECT_EQ(target.str(), "line 4 (run1.5.5.2): 1 peak line left out.\n");
}

TEST(TrasconRowProgress, HelpDoesNotWaitForAKey) {
  std::istringstream input("xy");
  std::ostringstream console;
  const char* argv[] = {"Trascon", "--help"};
  EXPECT_EQ(trasconMain(2, argv, {input, console, console}), 0);
  EXPECT_EQ(input.get(), 'x');  // nothing was read
}

}  // namespace
}  // namespace trascon
