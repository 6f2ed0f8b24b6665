// The result table looked at before any row is read: a table that is empty, binary, or a file of
// spectra given in its place, and a header without the engine's columns, each stop the run with
// a message that says what was found.
#pragma once

#include "converter_job.h"
#include "mgf_index.h"

namespace trascon {

// False, with a console line, when the table can not be converted by the engine.
bool checkResultTable(const ConverterJob& job, Engine engine);

}  // namespace trascon
