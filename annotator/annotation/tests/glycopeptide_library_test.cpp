// A glycopeptide library made from real search results (N-glycopeptides of charges 2 to 5 with
// their measured spectra), annotated in ppm and in Da mode: the run succeeds, every record and
// peak comes back in order with a well-formed annotation, and the glycan ion families show up.
// Skipped when the shared data is absent.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct Record {
  std::string name;
  std::vector<std::string> peaks;  // m/z texts
  std::vector<std::string> annotations;
};

std::vector<Record> records(const std::string& text) {
  std::vector<Record> out;
  std::istringstream in(text);
  std::string line;
  bool in_peaks = false;
  while (std::getline(in, line)) {
    if (line.rfind("Name: ", 0) == 0) {
      out.push_back({line, {}, {}});
      in_peaks = false;
    } else if (!out.empty() && line.rfind("Num peaks: ", 0) == 0) {
      in_peaks = true;
    } else if (in_peaks && line.empty()) {
      in_peaks = false;
    } else if (in_peaks) {
      out.back().peaks.push_back(line.substr(0, line.find_first_of(" \t")));
      const size_t quote = line.find('"');
      out.back().annotations.push_back(quote == std::string::npos ? "" : line.substr(quote));
    }
  }
  return out;
}

class GlycopeptideLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(GlycopeptideLibrary, AnnotatedWithEveryRecordAndPeakInOrder) {
  const fs::path input =
      testing::sharedDataDir() / "companions" / "glyread" / "pglyco3-tables.msp";
  if (!fs::exists(input)) GTEST_SKIP() << input << " is not present";
  testing::TempDir dir("glyco-real");
  std::string console;
  const int status =
      testing::runVelmora(dir.path, "'" + input.string() + "' annotated.msp " + GetParam(), console);
  ASSERT_EQ(status, 1) << console;
  // Only precursor reports: three records carry a recorded m/z of another isotope or charge.
  std::istringstream lines(console);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("!", 0) == 0) {
      EXPECT_NE(line.find("is too big for"), std::string::npos) << line;
    }
  EXPECT_EQ(console.find("has G: "), std::string::npos);

  const auto in = records(testing::readFile(input));
  const auto out = records(testing::readFile(dir.file("annotated.msp")));
  ASSERT_EQ(out.size(), in.size());
  ASSERT_EQ(out.size(), 30u);
  static const std::regex field("^\"(\\?|[^\",]+(,[^\",]+)*)\"$");
  static const std::regex label("(Int/)?[^/]+/-?[0-9]+\\.[0-9](ppm)?");
  bool oxonium = false, y_ion = false, primed = false;
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].name, in[i].name);
    ASSERT_EQ(out[i].peaks, in[i].peaks) << in[i].name;
    for (const std::string& annotation : out[i].annotations) {
      ASSERT_TRUE(std::regex_match(annotation, field)) << in[i].name << ": " << annotation;
      if (annotation == "\"?\"") continue;
      std::istringstream parts(annotation.substr(1, annotation.size() - 2));
      std::string part;
      while (std::getline(parts, part, ','))
        EXPECT_TRUE(std::regex_match(part, label)) << in[i].name << ": " << part;
      oxonium |= annotation.find("\"{G}/") != std::string::npos;
      y_ion |= annotation.find("Y1") != std::string::npos;
      primed |= annotation.find("y'") != std::string::npos || annotation.find("b'") != std::string::npos;
    }
  }
  EXPECT_TRUE(oxonium);
  EXPECT_TRUE(y_ion);
  EXPECT_TRUE(primed);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, GlycopeptideLibrary, ::testing::Values("", "-r 0.4Da"),
                         [](const auto& info) {
                           return std::string(info.param).empty() ? "Ppm" : "Da";
                         });

}  // namespace
}  // namespace velmora
