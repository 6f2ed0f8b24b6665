// The real program short of memory: whatever runs out, the run ends with a message and a
// status, never by a signal or an uncaught exception.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::readFile;
using testing::runVelmora;
using testing::TempDir;

std::string exampleLibrary(int copies) {
  const std::string one =
      readFile(std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "examples" / "example.msp");
  std::string text;
  for (int i = 0; i < copies; ++i) text += one;
  return text;
}

// 16 threads with the report and the mzSpecLib file under address-space limits about the size
// of their malloc arenas (64 MB each): memory runs out in a thread's copy of the tables, in a
// record, in the report's figures or in the writer, depending on the limit.
TEST(MemoryLimits, ManyThreadsShortOfMemoryEndWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
  TempDir dir("memory-threads");
  dir.write("lib.msp", exampleLibrary(20));
  for (int kb = 932000; kb <= 1012000; kb += 8000) {
    std::string out;
    const int status = runVelmora(dir.path, "lib.msp out.msp -t 16 --report r.html --mzspeclib m.txt",
                                  out, "ulimit -v " + std::to_string(kb));
    ASSERT_TRUE(status == 0 || status == 1) << "ulimit -v " << kb << ": status " << status << "\n"
                                            << out;
    EXPECT_EQ(out.find("terminate called"), std::string::npos) << kb;
    if (status == 0) {
      EXPECT_NE(out.find("not enough memory"), std::string::npos) << kb << "\n" << out;
    }
  }
}

}  // namespace
}  // namespace velmora
