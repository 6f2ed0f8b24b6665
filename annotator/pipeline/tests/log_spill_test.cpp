// A run with a message on every record holds no more of its log in memory than the messages of
// the piece being written: the rest is in the log file already.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "annotation/record_tally.h"
#include "library/library_text.h"
#include "library/output_file.h"
#include "pipeline/annotate_library.h"
#include "run_report/log_file.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

TEST(LogSpill, ManyMessagesAreNotHeldInMemory) {
  testing::TempDir dir("log-spill");
  std::string library;
  // Every record's recorded precursor is far from its peptide's: one warning each.
  for (int i = 0; i < 6000; ++i)
    library += "Name: PEPTIDEK/2\nComment: Parent=100.0\nNum peaks: 1\n100.0 1\n\n";
  dir.write("lib.msp", library);
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  ctx.input_path = dir.file("lib.msp").string();
  ctx.output_path = dir.file("out.msp").string();
  ctx.verbose = 0;
  LibraryText text;
  ASSERT_TRUE(text.open(ctx.input_path));
  LogFile log;
  ASSERT_TRUE(log.open(ctx.output_path));
  log.attach(ctx);
  OutputFile out;
  ASSERT_TRUE(out.open(ctx.output_path));
  RecordFiles files{out};
  size_t most_held = 0;
  long long written = 0;
  ASSERT_EQ(annotateLibrary(ctx, text, files, [&](const WrittenRecord&, const GatheredRecord*) {
              most_held = std::max(most_held, ctx.log.size());
              ++written;
            }),
            1);
  EXPECT_EQ(written, 6000);
  const int64_t whole = logEnd(ctx);
  EXPECT_GT(whole, 6000 * 50);
  EXPECT_LT(static_cast<int64_t>(most_held), whole / 4);
  ASSERT_EQ(log.finish(ctx), ctx.output_path + ".log");
  EXPECT_EQ(static_cast<int64_t>(testing::readFile(ctx.output_path + ".log").size()), whole);
}

}  // namespace
}  // namespace velmora
