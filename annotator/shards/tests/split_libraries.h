#pragma once
// The libraries of the split and merge tests, and a library split and annotated part by part
// as the workflow does it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/test_context.h"

namespace velmora::testing {

// The exit statuses of the programs, in their own convention.
inline constexpr int kFailureStatus = 0;
inline constexpr int kUsageStatus = 255;

inline std::string record(const std::string& name, const std::string& comment) {
  return "Name: " + name + "\nComment: " + comment +
         "\nNum peaks: 3\n147.1128\t1000\n244.1656\t300\n800.1\t20\n\n";
}

// Text before the first record; precursor warnings (messages of the annotation); records the
// check refuses (messages of the check); a record whose annotation fails.
inline const std::string kMixedLibrary =
    "Library of the split test\n\n" + record("PEPTIDEK/2", "Mods=0 Parent=464.7358") +
    record("PEPTIDEK/2", "Mods=0 Parent=999.9") + record("PEPTXDEK/2", "Mods=0") +
    record("LAGEK/1", "Mods=0 Parent=999.9") +
    "Name: AVNKTQPSVR/2_1(2,N,G:G316H316)\nNum peaks: 1\n100.0 10\n\n" +
    record("AMCK/2", "Mods=2/1,M,Oxidation/2,C,CAM Parent=270.0") +
    record("PEPTIDEK/2", "Mods=1/3,C,CAM") + record("SAMPLER/2", "Mods=0 Parent=999.9");

inline const std::string kCleanLibrary =
    record("PEPTIDEK/2", "Mods=0 Parent=464.7358") + record("LAGEK/1", "Mods=0 Parent=999.9");

// Splits `library` (a file in `dir`) into `parts` parts in <dir>/<folder>/parts and annotates
// part k into <dir>/<folder>/part-k.msp with --summary; returns those paths, relative to `dir`
// and separated by blanks. `part_options` go to the parts' runs only, "%k" replaced by k.
inline std::string annotatedSplit(const std::filesystem::path& dir, const std::string& library,
                                  int parts, const std::string& options,
                                  const std::string& folder, const std::string& part_options = "") {
  std::string console;
  EXPECT_EQ(runProgram(dir, VELMORA_SPLIT_BINARY,
                       library + " " + std::to_string(parts) + " " + folder + "/parts " + options,
                       console),
            1)
      << console;
  std::string outputs;
  for (int k = 1; k <= parts; ++k) {
    const std::string part = "part-" + std::to_string(k) + ".msp";
    std::string own = part_options;
    for (size_t at; (at = own.find("%k")) != std::string::npos;) own.replace(at, 2, std::to_string(k));
    EXPECT_EQ(runVelmora(dir, folder + "/parts/" + part + " " + folder + "/" + part +
                                  " --summary -p n " + options + " " + own,
                         console),
              1)
        << console;
    outputs += (k > 1 ? " " : "") + folder + "/" + part;
  }
  return outputs;
}

}  // namespace velmora::testing
