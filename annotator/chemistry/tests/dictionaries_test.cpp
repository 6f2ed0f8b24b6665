// Loading of the dictionaries: the shipped element table and built-in tables, and the rules of
// mod_added.txt (existing names win, a blank line ends reading, a third field is a comment,
// the file must exist) and of element_mw.txt lines that break the layout.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::TempDir;
using Files = std::map<std::string, std::string>;

// Runs loadDictionaries in a working directory holding the given files; the installed data
// folder holds only the shipped element table.
struct LoadRun {
  // Serves as the working directory of the run. Files placed here are looked up alongside those in
  // data, so a test decides by file name which folder can supply a table.
  TempDir work{"dict-work"};
  TempDir data{"dict-data"};
  AnnotatorContext ctx;
  int result = 0;

  // The load runs to its end inside the constructor, so a test reads result, ctx.ok and ctx.log as
  // soon as the object exists.
  explicit LoadRun(const std::map<std::string, std::string>& files) {
    // With this copy in place, a test that gives no element_mw.txt still finds one, and a failed
    // load then comes from mod_added.txt.
    data.write("element_mw.txt", testing::readFile(std::string(VELMORA_DATA_DIR) + "/element_mw.txt"));
    for (const auto& [name, text] : files) work.write(name, text);
    ctx.verbose = 0;
    ctx.data_directory = data.path.string();
    setConstants(ctx);
    // The current directory belongs to the whole process, so it is kept here and put back right
    // after the load; later tests would otherwise start in a temporary folder.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(work.path);
    result = loadRunTables(ctx);
    std::filesystem::current_path(old);
  }
};

TEST(Dictionaries, ShippedTablesHaveEveryBuiltInRow) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  ASSERT_EQ(ctx.ok, 1);
  EXPECT_EQ(ctx.tables().residue_formulas.size(), 20u);
  EXPECT_EQ(ctx.tables().mod_formulas.size(), 149u);
  EXPECT_EQ(ctx.tables().glycan_unit_formulas.size(), 9u);
  EXPECT_EQ(ctx.tables().glycan_code_count, 9);
  EXPECT_EQ(ctx.tables().tracked_mod_patterns.size(), 8u);
  // One key can hold several variants, so size() of the map would count keys; the rows are summed
  // instead. The same goes for the losses below.
  size_t side_chain_rows = 0;
  for (const auto& [key, variants] : ctx.tables().side_chain_formulas) side_chain_rows += variants.size();
  EXPECT_EQ(side_chain_rows, 64u);
  size_t keyed_losses = 0;
  for (const auto& [key, rows] : ctx.tables().loss_labels_by_key) keyed_losses += rows.size();
  EXPECT_EQ(keyed_losses, 10u);
  // These two names differ in one character but stand for different losses: NH3 for the hyphen,
  // H2O for the underscore. Mixing them up would shift masses by about 1 Da.
  EXPECT_EQ(ctx.tables().mod_formulas.at("Pyro-glu"), "H-3N-1");
  EXPECT_EQ(ctx.tables().mod_formulas.at("Pyro_glu"), "H-2O-1");
  // A row may have an empty formula. Since at() throws for a missing key, this also proves that
  // the row is there.
  EXPECT_EQ(ctx.tables().mod_formulas.at("allo"), "");
  EXPECT_EQ(ctx.tables().tmt_reporters.begin()->first, "126");
  EXPECT_EQ(std::next(ctx.tables().tmt_reporters.begin())->first, "127C");
  EXPECT_DOUBLE_EQ(ctx.tables().table_hydrogen_mass, 1.00782503223);
}

TEST(Dictionaries, ModAddedRowsFollowTheFileRules) {
  // The rows test one rule after another: a built-in name, a new name with a comment field, a CRLF
  // line end, a row without a tab, a repeat of row 2 with another formula, and a row behind the
  // blank line.
  LoadRun run(Files{{"mod_added.txt",
                "Oxidation\tO2\n"
                "Gln->pyro-Glu\tH-3N-1\tcyclisation of N-terminal Q\n"
                "Glu->pyro-Glu\tH-2O-1\r\n"
                "NoTabHere\n"
                "Gln->pyro-Glu\tC99\n"
                "\n"
                "AfterBlank\tC2\n"}});
  // An assertion rather than an expectation, because after a failed load the at() calls below
  // could throw.
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(run.ctx.tables().mod_formulas.at("Oxidation"), "O");  // built-in row wins
  EXPECT_EQ(run.ctx.tables().mod_formulas.at("Gln->pyro-Glu"), "H-3N-1");  // earlier row wins, comment ignored
  // This row ended in \r\n; the carriage return must not become part of the formula.
  EXPECT_EQ(run.ctx.tables().mod_formulas.at("Glu->pyro-Glu"), "H-2O-1");
  EXPECT_EQ(run.ctx.tables().mod_formulas.count("AfterBlank"), 0u);
  EXPECT_EQ(run.ctx.tables().mod_formulas.count("NoTabHere"), 0u);
  EXPECT_NE(run.ctx.log.find("mod_added.txt line 4"), std::string::npos);
  EXPECT_EQ(run.ctx.ok, 1);
}

TEST(Dictionaries, EmptyModAddedLoadsNothing) {
  LoadRun run(Files{{"mod_added.txt", ""}});
  EXPECT_EQ(run.result, 1);
  // 149 is the number of built-in rows checked in the first test, so nothing was added and nothing
  // lost.
  EXPECT_EQ(run.ctx.tables().mod_formulas.size(), 149u);
}

TEST(Dictionaries, MissingModAddedFailsTheLoad) {
  LoadRun run(Files{});
  // Unlike an empty file, an absent one is an error: both the return value and ctx.ok must show
  // it.
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.ctx.ok, 0);
  // Both places it looked are named.
  EXPECT_EQ(run.ctx.log.rfind("! mod_added.txt cannot open: looked in the working directory (", 0), 0u)
      << run.ctx.log;
  // The check above covers the start of the message up to the opening parenthesis; this one covers
  // its end, where the data folder appears as it was set in ctx.
  EXPECT_NE(run.ctx.log.find(") and in " + run.ctx.data_directory + ".\n"), std::string::npos)
      << run.ctx.log;
}

// The shipped element table with the rows of `symbol` replaced by `rows` (none: left out).
std::string shippedElementsWith(const std::string& symbol, const std::string& rows) {
  std::istringstream in(testing::readFile(std::string(VELMORA_DATA_DIR) + "/element_mw.txt"));
  std::string text, line;
  bool placed = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string number, mass_number, row_symbol;
    std::getline(fields, number, '\t');
    std::getline(fields, mass_number, '\t');
    std::getline(fields, row_symbol, '\t');
    if (row_symbol != symbol) {
      text += line + "\n";
    } else if (!placed) {
      // Inserted as given, so the caller supplies the newline of each row. An empty text removes
      // the element.
      text += rows;
      placed = true;
    }
  }
  return text;
}

TEST(Dictionaries, WorkingDirectoryElementTableWins) {
  // Both folders hold an element table here. The mass 1.5 cannot come from the shipped one, and
  // the abundance of 1.0 keeps the sum for H at 1, which the load requires.
  LoadRun run(Files{{"mod_added.txt", ""},
               {"element_mw.txt", shippedElementsWith("H", "1\t1\tH\t1.5\t1.0\t1.0\n")}});
  EXPECT_EQ(run.result, 1);
  EXPECT_DOUBLE_EQ(run.ctx.tables().table_hydrogen_mass, 1.5);
}

// The line is given without its newline, and the message is a fragment to be found somewhere in
// the log.
struct BadElementLine {
  const char* line;
  const char* message;
};

TEST(Dictionaries, ElementLinesOutsideTheLayoutFailNamingTheLine) {
  // The first case has four fields, the second a symbol of 10 characters, one over the limit, and
  // the third text where the mass belongs.
  const BadElementLine cases[] = {
      {"1\t1\tH\t1.0078", "line 3: expected six tab-separated fields"},
      {"1\t1\tAbcdefghij\t1.0\t1.0\t1.0", "line 3: element symbol must have 1 to 9 characters"},
      {"1\t1\tH\tabc\t1.0\t1.0", "line 3: a number does not read"},
  };
  for (const auto& c : cases) {
    // The header and a valid carbon row come first, which makes the bad line number 3.
    LoadRun run(Files{{"mod_added.txt", ""},
                 {"element_mw.txt", std::string("header\n6\t12\tC\t12.0\t12.0\t0.99\n") + c.line + "\n"}});
    EXPECT_EQ(run.result, 0) << c.line;
    EXPECT_NE(run.ctx.log.find(c.message), std::string::npos) << run.ctx.log;
  }
}

TEST(Dictionaries, ElementTablesThatGiveWrongMassesFailNamingTheLineOrElement) {
  // The messages are complete because the whole log is compared. 1e400 is well formed but exceeds
  // the range of a double, so it counts as unreadable. The two Zz rows have abundances of 0.5
  // each, adding up to 1, so that the row count is what fails.
  const std::pair<std::string, const char*> cases[] = {
      {"", "! element_mw.txt: no row for H; H, C, N, O, S and P are needed.\n"},
      {"header\n", "! element_mw.txt: no row for H; H, C, N, O, S and P are needed.\n"},
      {shippedElementsWith("C", ""), "! element_mw.txt: no row for C; H, C, N, O, S and P are needed.\n"},
      {shippedElementsWith("P", ""), "! element_mw.txt: no row for P; H, C, N, O, S and P are needed.\n"},
      {shippedElementsWith("H", "1\t1\tH\t0\t1.0\t1.0\n"),
       "! element_mw.txt line 2: the mass and the abundance must be above 0.\n"},
      {shippedElementsWith("H", "1\t1\tH\t1.0078\t1.0\t-1.0\n"),
       "! element_mw.txt line 2: the mass and the abundance must be above 0.\n"},
      {shippedElementsWith("H", "1\t1\tH\t1e400\t1.0\t1.0\n"),
       "! element_mw.txt line 2: a number does not read.\n"},
      {shippedElementsWith("H", "1\t1\tH\t1.0078\t1.0\t0.99\n"),
       "! element_mw.txt: the abundances of H add up to 0.990000, not 1.\n"},
      {shippedElementsWith("Zz", "0\t144\tZz\t144.1\t144.1\t0.5\n0\t145\tZz\t145.1\t145.1\t0.5\n"),
       "! element_mw.txt: the label pseudo-element Zz has 2 rows, not 1.\n"},
      {shippedElementsWith("Zz", ""),
       "! element_mw.txt: no row for Zz, the iTRAQ label group; the label pseudo-elements Zz and Zy "
       "are needed.\n"},
      {shippedElementsWith("Zy", ""),
       "! element_mw.txt: no row for Zy, the TMT label group; the label pseudo-elements Zz and Zy "
       "are needed.\n"},
  };
  for (const auto& [table, message] : cases) {
    // An empty mod_added.txt keeps a complaint about that file out of the log.
    LoadRun run(Files{{"mod_added.txt", ""}, {"element_mw.txt", table}});
    EXPECT_EQ(run.result, 0) << message;
    EXPECT_EQ(run.ctx.log, message);
  }
}

TEST(Dictionaries, ElementRowsKeepTheFirstMass) {
  // The abundances 0.9 and 0.1 add up to 1, so the table is accepted with two hydrogen rows.
  LoadRun run(Files{{"mod_added.txt", ""},
               {"element_mw.txt",
                shippedElementsWith("H", "1\t1\tH\t1.0\t1.0\t0.9\n1\t2\tH\t2.0\t1.0\t0.1\n")}});
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(run.ctx.tables().elements.element_isotope_count.at("H"), 2);
  EXPECT_DOUBLE_EQ(run.ctx.tables().table_hydrogen_mass, 1.0);
  // Isotope rows are numbered from 0, so index 1 is the second row; the hydrogen mass above comes
  // from row 0.
  EXPECT_DOUBLE_EQ(run.ctx.tables().elements.element_isotope_mass.at("H").at(1), 2.0);
}

TEST(Dictionaries, MissingElementTable) {
  // One empty folder serves as both working and data directory. mod_added.txt is absent too, yet
  // the log must name the element table alone.
  TempDir work("dict-none");
  AnnotatorContext ctx;
  ctx.verbose = 0;
  ctx.data_directory = work.path.string();
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(work.path);
  EXPECT_EQ(loadRunTables(ctx), 0);
  std::filesystem::current_path(old);
  // The message gives the working directory with symbolic links resolved, which may differ from
  // the path the folder was made with; the data folder is printed as set.
  const std::string here = std::filesystem::canonical(work.path).string();
  EXPECT_EQ(ctx.log, "! element_mw.txt cannot open: looked in the working directory (" + here +
                         ") and in " + work.path.string() + ".\n");
}

}  // namespace
}  // namespace velmora
