#pragma once
// Every file a run reads and every file it writes, named before anything is opened. No file
// the run writes (nor its temporary file) may be a file it reads or another one it writes: not
// by the same text, not by another spelling (./lib.msp, a/../lib.msp), not through a link or a
// second name of one file on disk. clash() finds the first such pair, so that the run can be
// refused before it touches any of them.

#include <optional>
#include <string>
#include <vector>

#include "library/guarded_file.h"

namespace velmora {

struct PlannedFile {
  std::string role;  // what the file is to the user: "input", "output", "log", "report"...
  std::string path;
  bool written = false;
};

struct FileClash {
  PlannedFile first, second;
  // "the report out.msp and the output out.msp are one file"
  std::string text() const;
};

class OutputPlan {
 public:
  // A file the run reads ("-", standard input, is none).
  void addInput(const std::string& role, const std::string& path);
  // A file the run writes, and with it its temporary file (library/guarded_file.h: a path the
  // user gave that is a device or pipe has none); "-" (standard output) is none.
  void addOutput(const std::string& role, const std::string& path,
                 FileNaming naming = FileNaming::kGiven);
  // A file as another plan holds it (its temporary file, if any, is an entry of its own): the
  // files of a run that this one starts belong to this one's plan.
  void add(const PlannedFile& file) { files_.push_back(file); }

  const std::vector<PlannedFile>& files() const { return files_; }
  // The first pair of files that are one where at least one of them is written.
  std::optional<FileClash> clash() const;

 private:
  std::vector<PlannedFile> files_;
};

}  // namespace velmora
