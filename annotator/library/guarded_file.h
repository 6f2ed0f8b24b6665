#pragma once
// The one way a run writes a file. The file is written under a temporary name beside its path,
// "<path>.incomplete", made with O_CREAT|O_EXCL|O_NOFOLLOW: never through a link someone placed
// there, never over another run's temporary file (each is held with an advisory lock while it
// is written). commit() hands the file to the disk (fsync), moves it into place and hands the
// folder's new entry to the disk too, so that after a power cut the path holds the old file or
// the new one whole. Without commit() the temporary file is removed with the object: a run that
// fails or is stopped leaves nothing that looks finished.
//
// A path that names an existing file which is no regular file (/dev/null, a pipe, a terminal)
// is written directly: there is nothing to move into place.
//
// Every failure is told with the file it concerns and the system's reason ("Permission denied",
// "File name too long", "No space left on device").
//
// While it exists the temporary file is registered with core/stop_cleanup.h, so that a program
// that ends at SIGINT or SIGTERM removes it then.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kIncompleteSuffix = ".incomplete";

// The temporary file a file of the run is written under.
std::string temporaryPath(const std::string& path);

// Removes the file an earlier run left at `path` which no longer belongs to this run's output
// (a log, the records set aside): a regular file or a link (the link itself), nothing else.
void removeEarlierFile(const std::string& path);

// A path the user gave (an existing device or pipe there is written directly), or one the run
// names after another (always made anew: never written through what stands there).
enum class FileNaming { kGiven, kBeside };

// Whether the file at `path` is written directly (an existing device or pipe the user named)
// rather than under its temporary name.
bool writtenDirectly(const std::string& path, FileNaming naming);

class GuardedFile {
 public:
  GuardedFile() = default;
  GuardedFile(const GuardedFile&) = delete;
  GuardedFile& operator=(const GuardedFile&) = delete;
  ~GuardedFile() { discard(); }

  // Makes the temporary file of `path` (or opens a path the user named that is no regular file:
  // not a file named after another, such as <output>.log, whatever stands at its path, which
  // is replaced). False with the reason in error(): heldByAnotherRun() tells that another run
  // holds the temporary file.
  bool create(const std::string& path, FileNaming naming = FileNaming::kGiven);
  // Writes to a copy of the descriptor, directly; `name` names it in messages.
  bool adopt(int fd, const std::string& name);

  bool isOpen() const { return fd_ >= 0; }
  bool direct() const { return direct_; }
  bool heldByAnotherRun() const { return held_by_another_; }
  // What stood at the temporary path when create() would not make the file there.
  enum class Obstacle { kNone, kSymbolicLink, kNoRegularFile };
  Obstacle obstacle() const { return obstacle_; }
  const std::string& path() const { return path_; }
  // Where the bytes go now: the temporary file, or the path itself when written directly.
  const std::string& writtenPath() const { return written_path_; }
  int descriptor() const { return fd_; }

  // Appends the bytes whole; when that fails the file is cut back to its size before.
  bool write(std::string_view bytes);
  // Bytes written so far (what write() has kept).
  int64_t size() const { return size_; }
  // Cuts the file back to `size` bytes (a size it had); false where a file cannot be cut (a
  // pipe), and then nothing is cut.
  bool cutTo(int64_t size);
  // Closes the file and moves it into place, both on disk; false with the reason in error().
  // The temporary file is removed when this fails.
  bool commit();
  // Closes the file and removes the temporary file.
  void discard();

  // The message of the last failure: "! <file> ...: <system's reason>.\n".
  const std::string& error() const { return error_; }
  // The system's reason alone: "No space left on device".
  const std::string& reason() const { return reason_; }

 private:
  bool fail(const std::string& what, int code);
  void startWriteBack();
  // The temporary file is handed to the disk in steps of this many bytes while it grows.
  static constexpr int64_t kWriteBackBytes = int64_t{4} << 20;
  std::string path_;
  std::string written_path_;
  int fd_ = -1;
  bool direct_ = false;
  bool held_by_another_ = false;
  Obstacle obstacle_ = Obstacle::kNone;
  int64_t size_ = 0;
  int64_t written_back_ = 0;
  std::string error_;
  std::string reason_;
};

}  // namespace velmora
