// The data files of a run: found in the working directory or beside the installed program,
// named on the console, and a table without the label pseudo-elements refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;

const char* kOneRecord = "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n147.1128 1000\n\n";

std::string shippedDataFile(const char* name) { return readFile(fs::path(VELMORA_DATA_DIR) / name); }

// The shipped element table without the rows of `symbol`.
std::string elementsWithout(const std::string& symbol) {
  std::istringstream in(shippedDataFile("element_mw.txt"));
  std::string text;
  for (std::string line; std::getline(in, line);)
    if (line.find("\t" + symbol + "\t") == std::string::npos) text += line + "\n";
  return text;
}

// The program installed under a prefix of its own: bin/Velmora and share/velmora.
struct InstalledCopy {
  TempDir prefix{"installed"};
  fs::path program = prefix.path / "bin" / "Velmora";
  fs::path data = prefix.path / "share" / "velmora";
  InstalledCopy() {
    fs::create_directories(program.parent_path());
    fs::copy_file(VELMORA_BINARY, program);
    fs::create_directories(data);
    for (const char* name : {"element_mw.txt", "mod_added.txt"})
      fs::copy_file(fs::path(VELMORA_DATA_DIR) / name, data / name);
  }
};

TEST(DataFiles, TheInstalledProgramNamesWhereItsDataFilesCameFrom) {
  InstalledCopy installed;
  TempDir work("installed-work");
  work.write("lib.msp", kOneRecord);
  const std::string data = installed.data.string();
  std::string out, err;
  ASSERT_EQ(testing::runProgramApart(work.path, installed.program, "lib.msp out.msp", out, err), 1)
      << out << err;
  EXPECT_NE(out.find("Read formula:done\nData files: element_mw.txt and mod_added.txt from " +
                     data + "\nCheck format:"),
            std::string::npos)
      << out;
  // A copy in the working directory wins, and is named so.
  work.write("mod_added.txt", "");
  ASSERT_EQ(testing::runProgramApart(work.path, installed.program, "lib.msp out.msp", out, err), 1);
  EXPECT_NE(out.find("Data files: element_mw.txt from " + data +
                     ", mod_added.txt from the working directory\n"),
            std::string::npos)
      << out;
  // Neither place has it: both are named, and nothing is written.
  fs::remove(installed.data / "element_mw.txt");
  fs::remove(work.file("out.msp"));
  ASSERT_EQ(testing::runProgramApart(work.path, installed.program, "lib.msp out.msp", out, err), 0);
  EXPECT_EQ(err, "! element_mw.txt cannot open: looked in the working directory (" +
                     fs::canonical(work.path).string() + ") and in " + data + ".\n");
  EXPECT_FALSE(fs::exists(work.file("out.msp")));
}

TEST(DataFiles, AnElementTableWithoutALabelGroupStopsTheRun) {
  const std::pair<const char*, const char*> cases[] = {{"Zz", "iTRAQ"}, {"Zy", "TMT"}};
  for (const auto& [symbol, group] : cases) {
    TempDir work("no-label-group");
    work.write("lib.msp", kOneRecord);
    work.write("element_mw.txt", elementsWithout(symbol));
    work.write("mod_added.txt", "");
    std::string out, err;
    EXPECT_EQ(testing::runVelmoraApart(work.path, "lib.msp out.msp", out, err), 0) << symbol;
    EXPECT_EQ(err, "! element_mw.txt: no row for " + std::string(symbol) + ", the " + group +
                       " label group; the label pseudo-elements Zz and Zy are needed.\n");
    EXPECT_FALSE(fs::exists(work.file("out.msp"))) << symbol;
  }
}

}  // namespace
}  // namespace velmora
