#pragma once
// Every file a Velmora run writes, in one place. The paths are checked against the input and
// one another before anything is opened (runPlan); then the files are made in a fixed order,
// the output's temporary file first: its lock tells a second run on the same output that this
// one writes it, before either has touched any other file (makeRunFiles). Each is written
// through its OutputFile and moved into place by its writer; what is not moved into place when
// the run ends is removed with the RunFiles.
//
// Another output of the run is added in three steps: a member here, its path in runPlan() with
// the role the messages name it by, and its opening in makeRunFiles(); its writer then writes
// into it and commits it (OutputFile::commit), or leaves it to be removed.

#include <string>

#include "library/output_file.h"
#include "library/output_plan.h"
#include "run_report/log_file.h"

namespace velmora {

struct AnnotatorContext;
struct RunSettings;
struct ShellOptions;

struct RunFiles {
  OutputFile output;     // the annotated library (or standard output)
  LogFile log;           // <output>.log, beside an output that is a regular file
  OutputFile rejected;   // <output>.rejected.msp, with --skip-invalid
  OutputFile mzspeclib;  // --mzspeclib
  OutputFile assay;      // --assay-library: the transition table
  OutputFile stats;      // --stats: the per-record table
  OutputFile filtered;   // <output>.filtered.msp, with a quality filter
  OutputFile report;     // --report
  OutputFile summary;    // <output>.summary, with --summary
};

// The input and every file the run writes, by the role messages name them by.
OutputPlan runPlan(const RunSettings& ctx, const ShellOptions& options);

// Makes every file of the run in order; false, with the reason in the log, when one cannot be
// made (the files made before it are removed with `files`).
bool makeRunFiles(AnnotatorContext& ctx, const ShellOptions& options, RunFiles& files);

}  // namespace velmora
