// Memory that runs out in the annotation pass ends the run after the records written: those set
// aside before it are kept beside them, as after any other failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

#include "library/library_text.h"
#include "library/output_file.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

TEST(AnnotationShortOfMemory, TheRecordsSetAsideBeforeItStayBesideTheOutput) {
  testing::TempDir dir("memory-failure");
  const std::string faulty = "Name: PEPTIDEK/2\nComment: Mods=1(0,X,NotAModification)\nNum peaks: 1\n147.1128 10\n\n";
  const std::string good = "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 2\n147.1128 1000\n244.1656 300\n\n";
  dir.write("lib.msp", faulty + good + good);
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  ctx.input_path = dir.file("lib.msp").string();
  ctx.output_path = dir.file("out.msp").string();
  ctx.verbose = 0;
  LibraryText text;
  ASSERT_TRUE(text.open(ctx.input_path));
  OutputFile out, set_aside;
  ASSERT_TRUE(out.open(ctx.output_path));
  ASSERT_TRUE(set_aside.open(rejectedPath(ctx.output_path)));
  RejectedRecords rejected(set_aside, {0});
  RecordFiles files{out};
  int told = 0;
  // The second record's report finds no memory.
  EXPECT_EQ(annotateLibrary(ctx, text, files,
                            [&](const WrittenRecord&, const GatheredRecord*) {
                              if (++told == 2) throw std::bad_alloc();
                            },
                            &rejected),
            0);
  EXPECT_NE(ctx.log.find("! not enough memory to annotate with"), std::string::npos) << ctx.log;
  EXPECT_TRUE(std::filesystem::exists(ctx.output_path));
  ASSERT_TRUE(std::filesystem::exists(rejectedPath(ctx.output_path)));
  EXPECT_EQ(testing::readFile(rejectedPath(ctx.output_path)), faulty);
}

}  // namespace
}  // namespace velmora
