// velmora-merge over part sets made from one real set: a library (the example records, a
// record the format check refuses and one with a precursor warning) split in three and each
// part annotated with --summary, as the workflow does. Each input picks which parts are given
// in which order and changes bytes of their outputs, summaries, logs and set-aside records.
// The merge must either refuse with a message and leave nothing at the output path, or write
// exactly what one Velmora run on the whole library writes (the library and its set-aside
// records): a merge that succeeds with another file is a finding.
//
//   input: [order] then up to 8 edits of 4 bytes [file] [offset high] [offset low] [byte]
//   order: 0 the parts in order, 1 two swapped, 2 one left out, 3 one twice (the part from the
//   second byte); file: one of the parts' files; a byte past the file's end is appended.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shards/part_merge.h"
#include "shards/split_command.h"
#include "shell/run.h"
#include "workspace.h"

namespace {

using fuzzing::finding;
using fuzzing::readFile;
using fuzzing::Workspace;

constexpr int kParts = 3;

const Workspace& workspace() {
  static const Workspace folder("fuzz-merge");
  return folder;
}

struct PartSet {
  std::vector<std::string> names;     // of the files an input may change
  std::vector<std::string> pristine;  // their texts as the runs wrote them
  std::string single, single_rejected;
};

// Console texts of the set-up runs go nowhere.
struct QuietStdout {
  int saved = ::dup(STDOUT_FILENO);
  QuietStdout() {
    std::fflush(stdout);
    if (FILE* null = std::fopen("/dev/null", "w")) {
      ::dup2(::fileno(null), STDOUT_FILENO);
      std::fclose(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
  }
};

PartSet makePartSet() {
  const Workspace& w = workspace();
  std::string library = readFile(std::string(VELMORA_DATA_DIR) + "/../examples/example.msp");
  if (library.empty()) finding("examples/example.msp cannot be read");
  library += "Name: PEPTXDEK/2\nComment: Mods=0 Parent=400.2\nNum peaks: 1\n147.1128 10\n\n"
             "Name: LAGEK/1\nComment: Mods=0 Parent=999.9\nNum peaks: 2\n147.1128 100\n"
             "245.1 20\n\n";
  w.write("library.msp", library);
  PartSet set;
  QuietStdout quiet;
  const std::string data = VELMORA_DATA_DIR;
  if (velmora::velmoraMain({w.path("library.msp"), w.path("single.msp"), "--skip-invalid", "-p", "n",
                            "-t", "2"},
                           data) != 1)
    finding("the single run of the set-up fails");
  if (velmora::splitMain({w.path("library.msp"), std::to_string(kParts), w.path("parts"),
                          "--skip-invalid"},
                         data) != 1)
    finding("the split of the set-up fails");
  for (int k = 1; k <= kParts; ++k) {
    const std::string part = "parts/part-" + std::to_string(k) + ".msp";
    const std::string out = "part-" + std::to_string(k) + ".msp";
    if (velmora::velmoraMain({w.path(part), w.path(out), "--skip-invalid", "--summary", "-p", "n",
                              "-t", "2"},
                             data) != 1)
      finding("the set-up run on " + part + " fails");
    for (const std::string& name : {out, out + ".summary", out + ".log", out + ".rejected.msp"})
      if (!readFile(w.path(name)).empty()) set.names.push_back(name);
  }
  for (const std::string& name : set.names) set.pristine.push_back(readFile(w.path(name)));
  set.single = readFile(w.path("single.msp"));
  set.single_rejected = readFile(w.path("single.msp.rejected.msp"));
  if (set.single.empty() || set.single_rejected.empty()) finding("the set-up run wrote no records");
  return set;
}

const PartSet& partSet() {
  static const PartSet set = makePartSet();
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  partSet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Workspace& w = workspace();
  const PartSet& set = partSet();
  std::vector<std::string> texts = set.pristine;
  for (size_t at = 1; at + 4 <= size && at < 1 + 8 * 4; at += 4) {
    std::string& text = texts[data[at] % texts.size()];
    const size_t offset = (static_cast<size_t>(data[at + 1]) << 8 | data[at + 2]) % (text.size() + 1);
    if (offset == text.size()) text += static_cast<char>(data[at + 3]);
    else text[offset] = static_cast<char>(data[at + 3]);
  }
  for (size_t i = 0; i < texts.size(); ++i) w.write(set.names[i], texts[i]);
  std::vector<std::string> parts;
  for (int k = 1; k <= kParts; ++k) parts.push_back(w.path("part-" + std::to_string(k) + ".msp"));
  const int order = size > 0 ? data[0] % 4 : 0;
  const size_t which = size > 0 ? (data[0] >> 2) % kParts : 0;
  if (order == 1) std::swap(parts[which], parts[(which + 1) % kParts]);
  if (order == 2) parts.erase(parts.begin() + static_cast<long>(which));
  if (order == 3) parts.insert(parts.begin() + static_cast<long>(which), parts[which]);

  w.remove("merged.msp");
  w.remove("merged.msp.rejected.msp");
  w.remove("merged.msp.log");
  velmora::MergeResult result;
  std::string failure;
  const int merged = velmora::mergeParts(w.path("merged.msp"), parts, result, failure);
  const std::string output = readFile(w.path("merged.msp"));
  if (!merged) {
    if (failure.rfind("! ", 0) != 0) finding("a refused merge without a message: " + failure);
    if (!output.empty()) finding("a refused merge left an output: " + failure);
    return 0;
  }
  if (output != set.single) finding("the merge succeeded with another library than the single run's");
  if (readFile(w.path("merged.msp.rejected.msp")) != set.single_rejected)
    finding("the merge succeeded with other set-aside records than the single run's");
  return 0;
}
