// Starting the annotator on the converted file.
#pragma once

#include <string>
#include <vector>

#include "converter_job.h"

namespace trascon {

// output_path with a final ".msp" (its first occurrence) replaced by "_annotated.msp",
// or "_annotated.msp" appended.
std::string annotatedPathFor(const std::string& output_path);

// The annotator's arguments after its name: the converted library, its annotated copy and the
// options handed on.
std::vector<std::string> annotatorArguments(const ConverterJob& job, const std::string& library);

// The annotator beside the running converter if there is one, else the first on PATH;
// empty when neither exists.
std::string findAnnotator();

// Starts the annotator on output_path with the -r and -p options and waits for it. 1 when it
// succeeded or could not be started at all (the converted file stands), 0 after it failed.
// Its status is read by the convention it uses: posix (0 is success) when VELMORA_EXIT_CODES,
// which it inherits, is "posix", else its own (1 is success).
int launchAnnotator(ConverterJob& job);

}  // namespace trascon
