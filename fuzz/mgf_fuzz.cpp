// Trascon's MGF reading on any spectrum file: the test fixtures' PSM table refers to the raw
// file run1, and the input is its calibrated MGF file (the one the index takes first): titles
// and scan numbers, PEPMASS, peak lines, blocks cut short, the records written.

#include <cstddef>
#include <cstdint>

#include "conversion.h"

namespace {

const fuzzing::Workspace& workspace() {
  static const fuzzing::Workspace folder("fuzz-mgf");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace().copyIn(std::string(TRASCON_FIXTURES) + "/msfragger/psm.tsv");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  workspace().write("run1_calibrated.mgf", data, size);
  fuzzing::convertAndCheck(workspace(), "psm.tsv", "msfragger");
  return 0;
}
