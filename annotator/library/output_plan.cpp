#include "library/output_plan.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <tuple>

#include "library/guarded_file.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Where a path leads: an existing file by device and inode (links followed, as opening it
// would), a file still to be made by its folder's device and inode and its name, and else the
// path made absolute and normal.
struct Place {
  int kind = 0;  // 0 existing file, 1 name in an existing folder, 2 path text
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;
  bool device = false;  // an existing character device (/dev/null): any number may write it

  bool operator==(const Place& o) const {
    return std::tie(kind, dev, ino, name) == std::tie(o.kind, o.dev, o.ino, o.name);
  }
};

Place placeOf(const std::string& path) {
  Place p;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    p.device = S_ISCHR(st.st_mode);
    return p;
  }
  std::error_code ec;
  fs::path whole = fs::absolute(fs::path(path), ec).lexically_normal();
  if (ec) whole = fs::path(path).lexically_normal();
  const fs::path folder = whole.parent_path();
  if (!whole.filename().empty() && ::stat(folder.c_str(), &st) == 0) {
    p.kind = 1;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    p.name = whole.filename().string();
    return p;
  }
  p.kind = 2;
  p.name = whole.string();
  return p;
}

}  // namespace

std::string FileClash::text() const {
  return "the " + first.role + " " + first.path + " and the " + second.role + " " + second.path +
         " are one file";
}

void OutputPlan::addInput(const std::string& role, const std::string& path) {
  if (path != "-") files_.push_back({role, path, false});
}

void OutputPlan::addOutput(const std::string& role, const std::string& path, FileNaming naming) {
  if (path == "-") return;
  files_.push_back({role, path, true});
  if (writtenDirectly(path, naming)) return;
  files_.push_back({"temporary file of the " + role, temporaryPath(path), true});
}

std::optional<FileClash> OutputPlan::clash() const {
  std::vector<Place> places;
  places.reserve(files_.size());
  for (const PlannedFile& f : files_) places.push_back(placeOf(f.path));
  for (size_t i = 0; i < files_.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if ((files_[i].written || files_[j].written) &&
          !(files_[i].written && files_[j].written && places[i].device) &&
          (files_[i].path == files_[j].path || places[i] == places[j]))
        return FileClash{files_[j], files_[i]};
  return std::nullopt;
}

}  // namespace velmora
