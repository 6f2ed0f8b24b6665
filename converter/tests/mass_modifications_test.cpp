/*
 * Checks the two sources that turn a modification mass into a name: the built-in table and the
 * user's own file. The built-in rows are compared pair by pair, so that a mass can't fit two of
 * them on one residue. The user file reader is fed text from memory and judged by its return
 * value, the rows it delivers and the exact console line. The shipped example file goes through
 * the same reader twice, as it is and with its examples uncommented.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "mass_modifications.h"
#include "user_modifications.h"

namespace trascon {
namespace {

// Rows for a whole terminus carry no letters, so they are compared by site. If both rows have
// letters the site is ignored, which is the stricter reading: "HY" and "Y" overlap even at
// different sites.
bool residuesOverlap(const MassModification& a, const MassModification& b) {
  if (a.residues.empty() || b.residues.empty()) return a.site == b.site;
  return a.residues.find_first_of(b.residues) != std::string::npos;
}

TEST(TrasconMassMods, NoTwoBuiltInRowsCompeteForOneEntry) {
  // Two rows within twice the tolerance on a residue they share would make the first one win by
  // its place in the table rather than by its mass.
  const std::vector<MassModification>& rows = builtinMassModifications();
  // Starting j at i + 1 takes each pair once and keeps a row from being compared with itself,
  // which would always overlap.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = i + 1; j < rows.size(); ++j)
      if (std::fabs(rows[i].mass - rows[j].mass) <= 2 * kModMassTolerance) {
        EXPECT_FALSE(residuesOverlap(rows[i], rows[j])) << rows[i].name << " and " << rows[j].name;
      }
}

struct FileCase {
  const char* text;
  bool read;
  std::size_t rows;
  const char* console;
};

TEST(TrasconMassMods, UserFileRowsAndFaults) {
  const FileCase cases[] = {
      {"# comment\n\n  \n125.8966\tHY\tIodo\r\n42.0106\tN-term\tAc\textra comment\n-0.9840 \t C-term \tAm\n", true,
       3, ""},
      {"125.8966\tHY\n", false, 0,
       "f line 1: expected a mass, a tab, the residues, a tab and a name (125.8966\tHY).\n"},
      {"# x\n12.5x\tH\tA\n", false, 0, "f line 2: the mass is not a number (12.5x\tH\tA).\n"},
      {"inf\tH\tA\n", false, 0, "f line 1: the mass is not a number (inf\tH\tA).\n"},
      {"1.0\thy\tA\n", false, 0, "f line 1: the residues are not one-letter codes, N-term or C-term (1.0\thy\tA).\n"},
      {"1.0\t\tA\n", false, 0, "f line 1: the residues are not one-letter codes, N-term or C-term (1.0\t\tA).\n"},
      {"1.0\tK\tA,B\n", false, 0,
       "f line 1: the name is empty, begins with G: or holds a blank, a tab, \",\", \"(\", \")\" or \"/\" "
       "(1.0\tK\tA,B).\n"},
      {"1.0\tK\tG:H5\n", false, 0,
       "f line 1: the name is empty, begins with G: or holds a blank, a tab, \",\", \"(\", \")\" or \"/\" "
       "(1.0\tK\tG:H5).\n"},
  };
  for (const FileCase& c : cases) {
    std::istringstream in(c.text);
    std::ostringstream console;
    std::vector<MassModification> rows;
    EXPECT_EQ(readUserModifications(in, "f", rows, console), c.read) << c.text;
    EXPECT_EQ(rows.size(), c.rows) << c.text;
    EXPECT_EQ(console.str(), c.console);
  }
  std::istringstream in("42.0106\tN-term\tAc\n125.8966\tHY\tIodo\n");
  std::ostringstream console;
  std::vector<MassModification> rows;
  ASSERT_TRUE(readUserModifications(in, "f", rows, console));
  EXPECT_EQ(rows[0].site, ModSite::NTerm);
  EXPECT_EQ(rows[0].residues, "");
  EXPECT_EQ(rows[1].site, ModSite::Residue);
  EXPECT_EQ(rows[1].residues, "HY");
  EXPECT_DOUBLE_EQ(rows[1].mass, 125.8966);
}

TEST(TrasconMassMods, ShippedFileHoldsOnlyExamplesThatReadOnceUncommented) {
  std::ifstream shipped(std::string(TRASCON_DATA_DIR) + "/trascon_mods.txt");
  // Without this stop a file that isn't found would read as empty text and pass the check for no
  // rows.
  ASSERT_TRUE(shipped.is_open());
  std::string text, examples;
  for (std::string line; std::getline(shipped, line);) {
    text += line + "\n";
    // Only comment lines with a tab are taken as examples, so explanatory text in the shipped file
    // must stay free of tabs.
    if (line.rfind("#", 0) == 0 && line.find('\t') != std::string::npos) examples += line.substr(1) + "\n";
  }
  std::ostringstream console;
  std::vector<MassModification> rows;
  std::istringstream as_shipped(text), uncommented(examples);
  EXPECT_TRUE(readUserModifications(as_shipped, "shipped", rows, console));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(readUserModifications(uncommented, "examples", rows, console));
  // The same vector served both reads; it was empty after the first, so these three rows all come
  // from the examples.
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace trascon
