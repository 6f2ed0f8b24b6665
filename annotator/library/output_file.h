#pragma once
// A file of the run's results, written the guarded way (library/guarded_file.h): under its
// temporary name, moved into place by commit(), removed when not committed. A path ending in
// ".gz" gets gzip-compressed bytes in members of whole records (library/gzip_groups.h), so the
// file holds whole records after a failed write too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/guarded_file.h"
#include "library/gzip_groups.h"

namespace velmora {

class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // False with the reason in error() (another run holds it: heldByAnotherRun()).
  bool open(const std::string& path, FileNaming naming = FileNaming::kGiven);
  // Writes to a copy of the descriptor, directly (nothing to move into place).
  bool openDescriptor(int fd);
  bool isOpen() const { return file_.isOpen(); }
  bool heldByAnotherRun() const { return file_.heldByAnotherRun(); }
  const std::string& path() const { return file_.path(); }
  // Appends one piece whole; when that fails the file is cut back to the pieces before it.
  bool append(std::string_view bytes);
  // Whether the text is written gzip-compressed (the path ends in ".gz").
  bool compresses() const { return gzip_ != nullptr; }
  // The threads that compress it (set before open(); the bytes are the same for every count).
  void compressWith(size_t threads) { compress_threads_ = threads; }
  // Bytes in the file so far (of text taken, when it is compressed), and cutting it back to
  // such a size (false where it cannot be: into a compressed member, which is then dropped
  // whole).
  int64_t size() const;
  bool cutTo(int64_t size);
  // Closes the file and moves it into place; false (with the reason in error()) when either
  // fails.
  bool commit();
  // Closes the file and removes it.
  void discard();
  // The last failure with its file and the system's reason: "! <file> ...: <reason>.\n".
  const std::string& error() const { return file_.error(); }
  const std::string& reason() const { return file_.reason(); }

 private:
  bool appendMember(std::string_view member, size_t text_bytes);
  GuardedFile file_;
  std::unique_ptr<GzipGroups> gzip_;
  size_t compress_threads_ = 1;
  // Where each compressed member written ends: in the text and in the file.
  std::vector<std::pair<int64_t, int64_t>> member_ends_;
};

}  // namespace velmora
