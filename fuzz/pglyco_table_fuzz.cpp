// Trascon on any pGlyco result table, with the MGF files of the test fixtures beside it: the
// glycan header, rows, modification and glycan names, spectrum lookup, the records written.

#include <cstddef>
#include <cstdint>

#include "conversion.h"

namespace {

const fuzzing::Workspace& workspace() {
  static const fuzzing::Workspace folder("fuzz-pglyco_table");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* mgf : {"pglyco/run2.mgf", "pglyco/run2_HCDFT.mgf", "pglyco/run2_CIDFT.mgf"})
    workspace().copyIn(std::string(TRASCON_FIXTURES) + "/" + mgf);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  workspace().write("result.txt", data, size);
  fuzzing::convertAndCheck(workspace(), "result.txt", "pglyco");
  return 0;
}
