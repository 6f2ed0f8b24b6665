// Whole runs of the real Velmora binary on small hand-checked libraries. Every folder under
// golden/ is one case: input.msp, args (extra arguments), optional mod_added.txt, and the
// expected exit status, console text (times replaced by <time>) and output file. A case
// without expected_output.msp expects no output file. A case may also pin the files its
// arguments ask for: expected_stats.tsv (written as stats.tsv) and expected_filtered.msp
// (output.msp.filtered.msp). With VELMORA_BLESS=1 the run writes its
// results into the case folder instead of comparing (new cases only; check them by hand).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_TEST_DIR) / "golden"))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Files a run writes besides its output, and the expected files that pin them.
const std::pair<const char*, const char*> kSideFiles[] = {
    {"stats.tsv", "expected_stats.tsv"}, {"output.msp.filtered.msp", "expected_filtered.msp"}};

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesExpectedFiles) {
  const fs::path dir = fs::path(VELMORA_TEST_DIR) / "golden" / GetParam();
  testing::TempDir work("golden-" + GetParam());
  fs::copy_file(dir / "input.msp", work.file("input.msp"));
  if (fs::exists(dir / "mod_added.txt")) fs::copy_file(dir / "mod_added.txt", work.file("mod_added.txt"));
  const std::string args = fs::exists(dir / "args") ? trimmed(testing::readFile(dir / "args")) : "";
  std::string console;
  const int status = testing::runVelmora(work.path, "input.msp output.msp " + args, console);
  console = testing::withoutTimes(console);
  const bool has_output = fs::exists(work.file("output.msp"));

  if (const char* bless = std::getenv("VELMORA_BLESS"); bless && std::string(bless) == "1") {
    std::ofstream(dir / "expected_status") << status << "\n";
    std::ofstream(dir / "expected_console.txt", std::ios::binary) << console;
    if (has_output) fs::copy_file(work.file("output.msp"), dir / "expected_output.msp",
                                  fs::copy_options::overwrite_existing);
    for (const auto& [written, expected] : kSideFiles)
      if (fs::exists(work.file(written)))
        fs::copy_file(work.file(written), dir / expected, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "blessed";
  }
  EXPECT_EQ(std::to_string(status), trimmed(testing::readFile(dir / "expected_status")));
  EXPECT_EQ(console, testing::readFile(dir / "expected_console.txt"));
  if (fs::exists(dir / "expected_output.msp")) {
    ASSERT_TRUE(has_output);
    EXPECT_EQ(testing::readFile(work.file("output.msp")), testing::readFile(dir / "expected_output.msp"));
  } else {
    EXPECT_FALSE(has_output);
  }
  for (const auto& [written, expected] : kSideFiles) {
    if (!fs::exists(dir / expected)) continue;
    ASSERT_TRUE(fs::exists(work.file(written))) << written;
    EXPECT_EQ(testing::readFile(work.file(written)), testing::readFile(dir / expected)) << written;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
