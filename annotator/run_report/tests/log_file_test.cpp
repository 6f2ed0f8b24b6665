/*
 * Tests a log that spills from memory to a file while a run goes on, through the helper logLines,
 * which collects what forEachLogLine yields. A LogFile is opened on the output's path, attached to
 * the context, fed by spillLog and closed by finish, which returns the path of the log or an empty
 * string when there is none.
 */
#include "run_report/log_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemistry/annotator_context.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

std::vector<std::pair<std::string, int64_t>> logLines(const AnnotatorContext& ctx) {
  std::vector<std::pair<std::string, int64_t>> lines;
  // The line is copied into a string, so the result does not depend on how long the view handed to
  // the callback lives.
  forEachLogLine(ctx, [&](std::string_view line, int64_t at) { lines.emplace_back(line, at); });
  return lines;
}

TEST(LogFile, TheLogGoesToItsFileAsItGrowsAndReadsBackWhole) {
  testing::TempDir dir("log-file");
  AnnotatorContext ctx;
  LogFile file;
  ASSERT_TRUE(file.open(dir.file("out.msp").string()));
  file.attach(ctx);
  ASSERT_GE(ctx.log_fd, 0);
  // Enough text that reading it back takes several pieces; a line left open by one spill goes
  // on in memory.
  std::string all;
  for (int i = 0; i < 3000; ++i) all += "! line " + std::to_string(i) + ": a message of the run\n";
  ctx.log = all + "! an open";
  spillLog(ctx);
  EXPECT_TRUE(ctx.log.empty());
  // The end counts the spilled bytes, though ctx.log is empty by now: the 9 are those of "! an
  // open".
  EXPECT_EQ(logEnd(ctx), static_cast<int64_t>(all.size()) + 9);
  ctx.log = " line\n! last\n";
  all += "! an open line\n! last\n";

  const auto lines = logLines(ctx);
  // The 3000 numbered lines, the one begun on disk and ended in memory, and the last one.
  ASSERT_EQ(lines.size(), 3002u);
  int64_t at = 0;
  std::string joined;
  for (const auto& [line, offset] : lines) {
    EXPECT_EQ(offset, at);
    at += static_cast<int64_t>(line.size());
    joined += line;
  }
  EXPECT_EQ(joined, all);
  EXPECT_EQ(lines[3000].first, "! an open line\n");

  EXPECT_EQ(file.finish(ctx), dir.file("out.msp.log").string());
  EXPECT_EQ(testing::readFile(dir.file("out.msp.log")), all);
}

TEST(LogFile, AnEmptyLogLeavesNoFileAndAnOldOneIsRemoved) {
  testing::TempDir dir("log-file-empty");
  dir.write("out.msp.log", "of an earlier run\n");
  AnnotatorContext ctx;
  LogFile file;
  ASSERT_TRUE(file.open(dir.file("out.msp").string()));
  file.attach(ctx);
  spillLog(ctx);
  EXPECT_EQ(file.finish(ctx), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.msp.log")));
}

}  // namespace
}  // namespace velmora
