#pragma once
// A Trascon conversion of a table in a fuzzing workspace, and the check of what it wrote.

#include <string>

#include "workspace.h"

namespace fuzzing {

// Converts the workspace's `table` with the engine ("msfragger" or "pglyco"), without starting
// the annotator, its messages collected and dropped. When it wrote an MSP file, every record
// there must be whole: a Name line, a Comments line, "Num peaks: N", N peak lines and an empty
// line; anything else is a finding.
void convertAndCheck(const Workspace& folder, const std::string& table, const std::string& engine);

}  // namespace fuzzing
