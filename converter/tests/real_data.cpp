#include "real_data.h"

#include <filesystem>
#include <sstream>

namespace trascon::testing {

const std::vector<RealTable>& realTables() {
  // Companion spectra leave out every 50th row and cut some spectra short, so fewer records
  // than rows; pGlyco rows sharing a scan share a spectrum. The NeuGc table names the unit "G".
  static const std::vector<RealTable> tables = {
      {"fpics-iodination", "psm.tsv", "MSFragger", 1, 4043},
      {"psm_utils", "fragpipe.psm.tsv", "MSFragger", 1, 4},
      {"glyread", "msfragger_glyco_H_1_psm.tsv", "MSFragger", 1, 9},
      {"glyread", "msfragger_glyco_H_2_psm.tsv", "MSFragger", 1, 9},
      {"glyread", "msfragger_glyco_H_3_psm.tsv", "MSFragger", 1, 9},
      {"glyread", "pglyco3-result.txt", "pGlyco", 1, 6},
      {"glyread", "pglyco3-LFQ-result.txt", "pGlyco", 1, 18},
      {"glyread", "pglyco3-result-neu5gc.txt", "pGlyco", 0, 0},
  };
  return tables;
}

std::string sharedDataPath(const std::string& relative) { return std::string(TRASCON_SHARED_DATA) + "/" + relative; }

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
