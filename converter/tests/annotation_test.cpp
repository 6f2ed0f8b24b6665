// Converts with the Trascon program and "annotation", so that Velmora, started by Trascon,
// checks and annotates the converted library.
#include <gtest/gtest.h>

#include <filesystem>

#include "real_data.h"

namespace trascon {
namespace {

using testing::runProgram;
using testing::ScratchDir;

// The annotator's data files in the working directory, with the substitutions Trascon writes.
void prepareAnnotatorData(const ScratchDir& dir) {
  std::filesystem::copy_file(std::string(VELMORA_DATA_DIR) + "/element_mw.txt", dir.path() / "element_mw.txt");
  dir.write("mod_added.txt", "Asn->Asp\tH-1N-1O\nGln->Lys\tCH4O-1\nGlu->Met\tH2O-2S\nPro->Val\tH2\n");
}

void expectAnnotated(const ScratchDir& dir, const std::string& table, const std::string& keyword,
                     const std::string& msp, const std::string& annotated) {
  ASSERT_EQ(runProgram({TRASCON_EXE, table, keyword, "annotation"}, dir.path().string()).status, 1);
  const long long records = testing::countRecords(testing::readFile(msp));
  EXPECT_GT(records, 0);
  ASSERT_TRUE(std::filesystem::exists(annotated)) << "Velmora wrote no " << annotated;
  EXPECT_EQ(testing::countRecords(testing::readFile(annotated)), records);
}

TEST(TrasconAnnotation, ConvertedFixturesPassTheFormatCheckAndAreAnnotated) {
  struct Case {
    const char* folder;
    const char* table;
    const char* keyword;
    const char* output;
  } cases[] = {{"msfragger", "psm.tsv", "MSFragger", "psm"},
               {"pglyco", "pGlycoDB-GP-FDR-Pro-Quant-Site.txt", "pGlyco", "pGlycoDB-GP-FDR-Pro-Quant-Site"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ScratchDir dir;
    dir.copyFixtures(c.folder);
    prepareAnnotatorData(dir);
    expectAnnotated(dir, dir.file(c.table), c.keyword, dir.file(std::string(c.output) + ".msp"),
                    dir.file(std::string(c.output) + "_annotated.msp"));
  }
}

TEST(TrasconAnnotation, LaunchHoldsUnderPosixStatuses) {
  // Velmora, started by Trascon, inherits VELMORA_EXIT_CODES and so answers in posix statuses
  // too; Trascon's own status follows its setting.
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    int status;
  } cases[] = {
      {{}, {}, 1},
      {{"--exit-codes=posix"}, {}, 0},
      {{}, {"VELMORA_EXIT_CODES=posix"}, 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.copyFixtures("msfragger");
    prepareAnnotatorData(dir);
    std::vector<std::string> arguments = {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const testing::ProgramRun run = runProgram(arguments, dir.path().string(), c.environment);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    const long long records = testing::countRecords(testing::readFile(dir.file("psm_annotated.msp")));
    EXPECT_GT(records, 0);
    EXPECT_EQ(records, testing::countRecords(testing::readFile(dir.file("psm.msp"))));
  }
  // A failure and a usage error start no annotator.
  ScratchDir dir;
  const testing::ProgramRun missing =
      runProgram({TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation", "--exit-codes=posix"},
                 dir.path().string());
  EXPECT_EQ(missing.status, 1);
  dir.copyFixtures("msfragger");
  const testing::ProgramRun usage = runProgram(
      {TRASCON_EXE, dir.file("psm.tsv"), "MSFragger", "annotation", "score"}, dir.path().string(),
      {"VELMORA_EXIT_CODES=posix"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("psm_annotated.msp")));
}

class TrasconRealAnnotation : public ::testing::TestWithParam<testing::RealTable> {};

TEST_P(TrasconRealAnnotation, ConvertedRealTableIsAnnotated) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  const testing::RealTable& table = GetParam();
  ScratchDir dir;
  prepareAnnotatorData(dir);
  const std::string input = testing::linkRealTable(dir, table);
  const std::string stem = input.substr(0, input.rfind('.'));
  expectAnnotated(dir, input, table.keyword, stem + ".msp", stem + "_annotated.msp");
}

std::vector<testing::RealTable> convertibleTables() {
  std::vector<testing::RealTable> tables;
  for (const testing::RealTable& table : testing::realTables())
    if (table.result == 1) tables.push_back(table);
  return tables;
}

INSTANTIATE_TEST_SUITE_P(Tables, TrasconRealAnnotation, ::testing::ValuesIn(convertibleTables()),
                         [](const ::testing::TestParamInfo<testing::RealTable>& info) {
                           std::string name = info.param.table;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace trascon
