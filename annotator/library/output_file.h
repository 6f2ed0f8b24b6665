#pragma once
// A file of the run's results, written under a temporary name beside its path
// ("<path>.incomplete") and moved into place by commit(), so that the path never holds a file
// that looks finished but is not. A path ending in ".gz" gets gzip-compressed bytes, each
// appended piece a gzip member of its own (gzip readers read the members as one text), so the
// file holds whole pieces after a failed write too. An output that exists and is not a regular
// file (/dev/null, a pipe) is written directly. Not committed, the temporary file is removed
// with the object. The temporary file is held with an advisory lock (flock) while it is
// written, so that two runs never write one output.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kIncompleteSuffix = ".incomplete";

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

  bool open(const std::string& path);
  // Writes to a copy of the descriptor, directly (nothing to move into place).
  bool openDescriptor(int fd);
  bool isOpen() const { return fd_ >= 0; }
  // After a failed open(): another run holds the lock on the temporary file.
  bool heldByAnotherRun() const { return held_by_another_; }
  // Appends one piece whole; when that fails the file is cut back to the pieces before it.
  bool append(std::string_view bytes);
  // Whether the pieces are gzip members (the path ends in ".gz").
  bool compresses() const { return gzip_ != nullptr; }
  // Appends pieces that are gzip members already (made by GzipMembers), as append() does.
  bool appendMembers(std::string_view members);
  // Closes the file and moves it into place; false when either fails.
  bool commit();
  // Closes the file and removes it.
  void discard();

 private:
  bool appendBytes(std::string_view bytes);
  void startWriteBack();
  // The temporary file is handed to the disk in steps of this many bytes.
  static constexpr int64_t kWriteBackBytes = int64_t{4} << 20;
  std::string path_;
  std::string written_path_;  // the temporary file, or the path itself when written directly
  int fd_ = -1;
  bool held_by_another_ = false;
  int64_t written_ = 0;
  int64_t written_back_ = 0;  // bytes handed to the disk so far
  std::unique_ptr<GzipMembers> gzip_;
  std::string compressed_;
};

}  // namespace velmora
