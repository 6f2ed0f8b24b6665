#include "real_data.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace trascon::testing {

// The iodination of the fpics table on H and Y, once and twice, and a Y modification of
// 317.1198 Da that its source does not name; C16H19N3O2S is a composition of that mass.
constexpr const char* kFpicsMods = "125.8966\tHY\tIodo\n251.7933\tHY\tDiiodo\n317.1198\tY\tMass317\n";
constexpr const char* kFpicsFormulas = "Iodo\tIH-1\nDiiodo\tI2H-2\nMass317\tC16H19N3O2S\n";

const std::vector<RealTable>& realTables() {
  // Companion spectra leave out every 50th row and cut some spectra short, so fewer records
  // than rows; pGlyco rows sharing a scan share a spectrum.
  static const std::vector<RealTable> tables = {
      {"fpics-iodination", "psm.tsv", "MSFragger", 4043, kFpicsMods, kFpicsFormulas},
      {"psm_utils", "fragpipe.psm.tsv", "MSFragger", 4, "", ""},
      {"glyread", "msfragger_glyco_H_1_psm.tsv", "MSFragger", 9, "", ""},
      {"glyread", "msfragger_glyco_H_2_psm.tsv", "MSFragger", 9, "", ""},
      {"glyread", "msfragger_glyco_H_3_psm.tsv", "MSFragger", 9, "", ""},
      {"glyread", "pglyco3-result.txt", "pGlyco", 6, "", ""},
      {"glyread", "pglyco3-LFQ-result.txt", "pGlyco", 18, "", ""},
      {"glyread", "pglyco3-result-neu5gc.txt", "pGlyco", 6, "", ""},
  };
  return tables;
}

// VELMORA_TEST_DATA names the data folder elsewhere, as for the annotator's tests.
std::string sharedDataPath(const std::string& relative) {
  const char* given = std::getenv("VELMORA_TEST_DATA");
  return std::string(given && *given ? given : TRASCON_SHARED_DATA) + "/" + relative;
}

bool sharedDataPresent() {
  return std::filesystem::is_directory(sharedDataPath("real")) &&
         std::filesystem::is_directory(sharedDataPath("companions"));
}

std::string linkRealTable(const ScratchDir& dir, const RealTable& table) {
  namespace fs = std::filesystem;
  const fs::path source = fs::absolute(sharedDataPath(std::string("real/") + table.folder + "/" + table.table));
  fs::create_symlink(source, dir.path() / table.table);
  for (const auto& entry : fs::directory_iterator(sharedDataPath(std::string("companions/") + table.folder)))
    if (entry.path().extension() == ".mgf")
      fs::create_symlink(fs::absolute(entry.path()), dir.path() / entry.path().filename());
  if (*table.user_mods != '\0') dir.write("trascon_mods.txt", table.user_mods);
  return dir.file(table.table);
}

long long countRecords(const std::string& msp) {
  long long records = 0;
  std::istringstream in(msp);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Name: ", 0) == 0) ++records;
  return records;
}

}  // namespace trascon::testing
