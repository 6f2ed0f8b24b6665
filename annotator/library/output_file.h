#pragma once
// A file of the run's results, written the guarded way (library/guarded_file.h): under its
// temporary name, moved into place by commit(), removed when not committed. A path ending in
// ".gz" gets gzip-compressed bytes, each appended piece a gzip member of its own (gzip readers
// read the members as one text), so the file holds whole pieces after a failed write too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/guarded_file.h"

namespace velmora {

// Makes gzip members: one object per thread, reused from member to member.
class GzipMembers {
 public:
  GzipMembers();
  GzipMembers(const GzipMembers&) = delete;
  GzipMembers& operator=(const GzipMembers&) = delete;
  ~GzipMembers();
  // Appends `text` as one whole gzip member to `out`; false when zlib fails (no memory).
  bool append(std::string_view text, std::string& out);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // False with the reason in error() (another run holds it: heldByAnotherRun()).
  bool open(const std::string& path);
  // Writes to a copy of the descriptor, directly (nothing to move into place).
  bool openDescriptor(int fd);
  bool isOpen() const { return file_.isOpen(); }
  bool heldByAnotherRun() const { return file_.heldByAnotherRun(); }
  const std::string& path() const { return file_.path(); }
  // Appends one piece whole; when that fails the file is cut back to the pieces before it.
  bool append(std::string_view bytes);
  // Whether the pieces are gzip members (the path ends in ".gz").
  bool compresses() const { return gzip_ != nullptr; }
  // Appends pieces that are gzip members already (made by GzipMembers), as append() does.
  bool appendMembers(std::string_view members);
  // Bytes in the file so far, and cutting it back to such a size (false where it cannot be).
  int64_t size() const { return file_.size(); }
  bool cutTo(int64_t size) { return file_.cutTo(size); }
  // Closes the file and moves it into place; false (with the reason in error()) when either
  // fails.
  bool commit();
  // Closes the file and removes it.
  void discard();
  // The last failure with its file and the system's reason: "! <file> ...: <reason>.\n".
  const std::string& error() const { return file_.error(); }
  const std::string& reason() const { return file_.reason(); }

 private:
  GuardedFile file_;
  std::unique_ptr<GzipMembers> gzip_;
  std::string compressed_;
};

}  // namespace velmora
