// Converts with the Trascon program and "annotation", so that Velmora, started by Trascon,
// checks and annotates the converted library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "real_data.h"

extern char** environ;

namespace trascon {
namespace {

using testing::ScratchDir;

// Runs a program in a working directory with empty standard input; returns its exit status.
int runProgram(std::vector<std::string> arguments, const std::string& working_directory) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The annotator's data files in the working directory, with the substitutions Trascon writes.
void prepareAnnotatorData(const ScratchDir& dir) {
  std::filesystem::copy_file(std::string(VELMORA_DATA_DIR) + "/element_mw.txt", dir.path() / "element_mw.txt");
  dir.write("mod_added.txt", "Asn->Asp\tH-1N-1O\nGln->Lys\tCH4O-1\nGlu->Met\tH2O-2S\nPro->Val\tH2\n");
}

void expectAnnotated(const ScratchDir& dir, const std::string& table, const std::string& keyword,
                     const std::string& msp, const std::string& annotated) {
  ASSERT_EQ(runProgram({TRASCON_EXE, table, keyword, "annotation"}, dir.path().string()), 1);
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
