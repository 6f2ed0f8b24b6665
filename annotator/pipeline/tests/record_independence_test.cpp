// A record is annotated the same whatever records come before it, which is what lets threads
// and split runs share a library: here a glycopeptide of charge 0 (whose glycan has no site
// that counts, so its row stays a placeholder) after one of charge 2 with the same glycan,
// whose row the earlier record used to leave behind, against the same record alone.

#include <gtest/gtest.h>

#include <string>

#include "test_support/test_context.h"

namespace velmora {
namespace {

constexpr const char* kCharged =
    "Name: AVNKTQPSVR/2\nComment: Mods=1/2,N,G:G2H5 Parent=1000.0\nNum peaks: 2\n"
    "204.0867 50\n1156.5114 100\n\n";
constexpr const char* kChargeZero =
    "Name: AVNKTQPSVR/0\nComment: Mods=1/2,N,G:G2H5\nNum peaks: 2\n204.0867 50\n1156.5114 100\n\n";

std::string lastRecord(const std::string& text) {
  return text.substr(text.rfind("Name: "));
}

TEST(RecordIndependence, ChargeZeroGlycopeptideIsAnnotatedAsWhenAlone) {
  testing::TempDir dir("independence");
  dir.write("alone.msp", kChargeZero);
  dir.write("after.msp", std::string(kCharged) + kChargeZero);
  std::string alone_console, after_console;
  ASSERT_EQ(testing::runVelmora(dir.path, "alone.msp alone_out.msp -t 1", alone_console), 1)
      << alone_console;
  ASSERT_EQ(testing::runVelmora(dir.path, "after.msp after_out.msp -t 1", after_console), 1)
      << after_console;
  EXPECT_EQ(lastRecord(testing::readFile(dir.file("after_out.msp"))),
            lastRecord(testing::readFile(dir.file("alone_out.msp"))));
  // The glycan row without formula is reported with the record that has it, once.
  for (const std::string* console : {&alone_console, &after_console}) {
    const std::string report = "G:G2H5has G: G:2\n";
    const size_t at = console->find(report);
    ASSERT_NE(at, std::string::npos) << *console;
    EXPECT_EQ(console->find("has G:", at + report.size()), std::string::npos) << *console;
  }
}

}  // namespace
}  // namespace velmora
