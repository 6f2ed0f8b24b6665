#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "conversion_run.h"
#include "real_data.h"
#include "text_fields.h"

namespace trascon {
namespace {

using testing::RealTable;

// Peptide and charge of every row, by its scan, read through the header names.
std::multimap<long long, std::pair<std::string, std::string>> rowsByScan(const std::string& table, bool pglyco) {
  std::istringstream in(testing::readFile(table));
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = splitText(removeChar(line, '"'), '\t');
  auto column = [&](const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return std::size_t{0};
  };
  const std::size_t scan = column(pglyco ? "Scan" : "Spectrum"), peptide = column("Peptide"),
                    charge = column("Charge");
  std::multimap<long long, std::pair<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = splitText(removeChar(line, '"'), '\t');
    const std::string& s = fieldAt(f, scan);
    const long long number = pglyco ? leadingInteger(s) : leadingInteger(s.substr(s.find('.') + 1));
    std::string sequence = fieldAt(f, peptide);
    for (char& c : sequence)
      if (c == 'J') c = 'N';
    rows.insert({number, {sequence, fieldAt(f, charge)}});
  }
  return rows;
}

class TrasconRealData : public ::testing::TestWithParam<RealTable> {};

TEST_P(TrasconRealData, TableConvertsWithRightChargesAndPlacedModifications) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  const RealTable& table = GetParam();
  testing::ScratchDir dir;
  std::ostringstream console;
  const std::string engine = std::string(table.keyword) == "pGlyco" ? "pglyco" : "msfragger";
  ConverterJob job = testing::makeJob(testing::linkRealTable(dir, table), engine, console);
  ASSERT_EQ(runConversion(job), table.result) << console.str();
  const std::string msp = testing::readFile(job.output_path);
  EXPECT_EQ(testing::countRecords(msp), table.records);
  if (table.result == 0) {
    EXPECT_NE(console.str().find("\nGnot found\n"), std::string::npos) << console.str();
    return;
  }

  // Every record names a row of the table with its peptide and charge, and every group sits on
  // the residue it names, as the annotator's format check demands.
  const auto rows = rowsByScan(job.input_path, engine == "pglyco");
  const std::regex name_line(R"(Name: ([A-Z]+)/([0-9]+)_([0-9]+)(.*))");
  const std::regex group(R"(\((-?[0-9]+),([A-Z]),([^)]*)\))");
  long long checked = 0;
  std::istringstream in(msp);
  for (std::string line, comment; std::getline(in, line);) {
    std::smatch name;
    if (!std::regex_match(line, name, name_line)) continue;
    ++checked;
    ASSERT_TRUE(std::getline(in, comment));
    const std::size_t scan_at = comment.find(" scan=");
    ASSERT_EQ(comment.rfind("Comments: Parent=", 0), 0u);
    ASSERT_NE(scan_at, std::string::npos) << comment;
    const std::string peptide = name[1], charge = name[2], groups = name[4];
    bool found = false;
    auto [first, last] = rows.equal_range(leadingInteger(comment.substr(scan_at + 6)));
    for (auto row = first; row != last; ++row) found |= row->second == std::make_pair(peptide, charge);
    EXPECT_TRUE(found) << line;
    long long count = 0;
    for (std::sregex_iterator g(groups.begin(), groups.end(), group); g != std::sregex_iterator(); ++g, ++count) {
      const long long position = std::stoll((*g)[1]);
      ASSERT_TRUE(position >= 0 && position < static_cast<long long>(peptide.size())) << line;
      EXPECT_EQ(peptide[position], std::string((*g)[2])[0]) << line;
    }
    EXPECT_EQ(count, std::stoll(name[3])) << line;
  }
  EXPECT_EQ(checked, table.records);
}

INSTANTIATE_TEST_SUITE_P(Tables, TrasconRealData, ::testing::ValuesIn(testing::realTables()),
                         [](const ::testing::TestParamInfo<RealTable>& info) {
                           std::string name = info.param.table;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace trascon
