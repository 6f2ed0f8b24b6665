// The Trascon program itself: help, version, faulty keywords and the exit statuses in both
// conventions.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "test_support.h"

namespace trascon {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

ProgramRun trascon(const ScratchDir& dir, std::vector<std::string> arguments,
                   const std::vector<std::string>& environment = {}) {
  arguments.insert(arguments.begin(), TRASCON_EXE);
  return runProgram(arguments, dir.path().string(), environment);
}

TEST(TrasconProgram, HelpListsEveryKeywordAndOptionOnStandardOutput) {
  ScratchDir dir;
  for (const char* option : {"--help", "-h"}) {
    const ProgramRun run = trascon(dir, {option});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Trascon converts search results", 0), 0u) << run.out;
    for (const char* line : {"\n  MSFragger, msfragger  ", "\n  pGlyco, pglyco  ", "\n  score <threshold>  ",
                             "\n  annotation  ", "\n  -r <tolerance>  ", "\n  -p n  ",
                             "\n  --exit-codes=posix  ", "\n  -h, --help  ",
                             "\n  -V, --version  ", "1 after a completed run, 0", "VELMORA_EXIT_CODES=posix",
                             "  Trascon results/psm.tsv MSFragger score 5 annotation"})
      EXPECT_NE(run.out.find(line), std::string::npos) << line;
    EXPECT_EQ(run.out.find('\\'), std::string::npos);  // Unix paths only
  }
}

TEST(TrasconProgram, VersionNamesTheProgramVersionAndRevision) {
  ScratchDir dir;
  const bool checkout = std::filesystem::exists(std::filesystem::path(TRASCON_FIXTURES) / "../../../.git");
  for (const char* option : {"--version", "-V"}) {
    const ProgramRun run = trascon(dir, {option});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(checkout ? "Trascon 1\\.0 \\(revision [0-9a-f]{7,40}\\)\n" : "Trascon 1\\.0\n")))
        << run.out;
  }
}

TEST(TrasconProgram, FaultyKeywordsAreUsageErrorsOnStandardError) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  const std::vector<std::string> cases[] = {
      {"PGLYCO"}, {"MSFragger", "Annotation"}, {"MSFragger", "score"}, {"MSFragger", "score", "annotation"},
      {"MSFragger", "--exit-codes=gnu"}, {"MSFragger", "-x"}, {"MSFragger", "annotation", "-r"},
      {"MSFragger", "annotation", "-p"}};
  for (const auto& keywords : cases) {
    std::vector<std::string> arguments = {"psm.tsv"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    const ProgramRun classic = trascon(dir, arguments);
    EXPECT_EQ(classic.status, 0) << keywords.back();
    EXPECT_EQ(classic.out, "");
    EXPECT_EQ(classic.err.rfind("Trascon: ", 0), 0u) << classic.err;
    EXPECT_NE(classic.err.find(keywords.back()), std::string::npos) << classic.err;  // named
    EXPECT_EQ(trascon(dir, arguments, {"VELMORA_EXIT_CODES=posix"}).status, 2) << keywords.back();
    EXPECT_FALSE(std::filesystem::exists(dir.file("psm.msp")));
  }
}

TEST(TrasconProgram, StatusesFollowTheConventionAskedFor) {
  ScratchDir dir;
  dir.copyFixtures("msfragger");
  const std::vector<std::string> posix_env = {"VELMORA_EXIT_CODES=posix"};
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status;
  } cases[] = {
      {{"psm.tsv", "MSFragger"}, {}, 1},  // success
      {{"psm.tsv", "MSFragger", "--exit-codes=posix"}, {}, 0},
      {{"psm.tsv", "MSFragger"}, posix_env, 0},
      {{"psm.tsv", "MSFragger"}, {"VELMORA_EXIT_CODES=yes"}, 1},
      {{"none.tsv", "MSFragger"}, {}, 0},  // failure
      {{"none.tsv", "MSFragger"}, posix_env, 1},
      {{"psm.tsv"}, {}, 0},  // usage text, then usage errors
      {{"psm.tsv"}, posix_env, 2},
      {{"psm.tsv", "annotation", "--exit-codes=posix"}, {}, 2},  // no engine
      {{"psm.tsv", "MSFragger", "score", "5.5x"}, posix_env, 2},
  };
  for (const Case& c : cases) {
    const ProgramRun run = trascon(dir, c.arguments, c.environment);
    EXPECT_EQ(run.status, c.status) << c.arguments[0] << " " << c.arguments.size() << run.out << run.err;
  }
}

}  // namespace
}  // namespace trascon
