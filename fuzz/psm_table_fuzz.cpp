// Trascon on any MSFragger PSM table (psm.tsv), with the MGF files of the test fixtures beside
// it: column lookup, rows, modification texts and masses, spectrum lookup, the records written.

#include <cstddef>
#include <cstdint>

#include "conversion.h"

namespace {

const fuzzing::Workspace& workspace() {
  static const fuzzing::Workspace folder("fuzz-psm_table");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* mgf : {"msfragger/run1.mgf", "msfragger/run1_calibrated.mgf",
                          "msfragger-mods/run2_calibrated.mgf"})
    workspace().copyIn(std::string(TRASCON_FIXTURES) + "/" + mgf);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  workspace().write("psm.tsv", data, size);
  fuzzing::convertAndCheck(workspace(), "psm.tsv", "msfragger");
  return 0;
}
