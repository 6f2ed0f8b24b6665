#include "library/guarded_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "core/stop_cleanup.h"

namespace velmora {

namespace {

// Attempts at making the temporary file while other runs remove stale ones at the same time.
constexpr int kCreateAttempts = 8;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Whether the descriptor still is the file at `path` (a run that found it stale may have
// removed it between its creation and its lock).
bool stillAt(int fd, const std::string& path) {
  struct stat by_fd {}, by_path {};
  return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_path) == 0 &&
         by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string temporaryPath(const std::string& path) { return path + std::string(kIncompleteSuffix); }

void removeEarlierFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
    ::unlink(path.c_str());
}

bool GuardedFile::fail(const std::string& what, int code) {
  reason_ = std::strerror(code);
  error_ = "! " + what + ": " + reason_ + ".\n";
  return false;
}

bool GuardedFile::adopt(int fd, const std::string& name) {
  discard();
  path_ = written_path_ = name;
  direct_ = true;
  held_by_another_ = false;
  obstacle_ = Obstacle::kNone;
  size_ = written_back_ = 0;
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    written_path_.clear();
    return fail(name + " cannot be written", errno);
  }
  return true;
}

bool writtenDirectly(const std::string& path, FileNaming naming) {
  struct stat st {};
  return naming == FileNaming::kGiven && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool GuardedFile::create(const std::string& path, FileNaming naming) {
  discard();
  path_ = path;
  held_by_another_ = false;
  obstacle_ = Obstacle::kNone;
  size_ = written_back_ = 0;
  error_.clear();
  direct_ = writtenDirectly(path, naming);
  // A folder at the path would refuse the file only at the end.
  struct stat st {};
  if (naming == FileNaming::kBeside && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return fail(path + " cannot be written", EISDIR);
  if (direct_) {
    // A folder the user named refuses to open for writing (EISDIR).
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return fail(path + " cannot be written", errno);
    written_path_ = path;
    return true;
  }
  const std::string temp = temporaryPath(path);
  const std::string made = temp + ", the temporary file of " + path + ", cannot be made";
  // No stop between the file's creation and its registration, which would leave it behind.
  const StopSignalsHeld held;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Locked at once; a run that took it for a stale file and removed it meanwhile makes
      // this one start again. A file system without locks has it written unlocked.
      const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      if ((!locked && errno == EWOULDBLOCK) || !stillAt(fd, temp)) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      written_path_ = temp;
      removeOnStop(temp);
      return true;
    }
    if (errno != EEXIST) return fail(made, errno);
    // Something is there already: another run's file, one a killed run left, or a link or
    // other entry placed there, which the run neither follows nor removes.
    struct stat there {};
    if (::lstat(temp.c_str(), &there) != 0) {
      if (errno == ENOENT) continue;
      return fail(made, errno);
    }
    if (S_ISLNK(there.st_mode)) {
      obstacle_ = Obstacle::kSymbolicLink;
      error_ = "! " + temp + ", the temporary file of " + path +
               ", is a symbolic link: the run does not write through it; remove it.\n";
      return false;
    }
    if (!S_ISREG(there.st_mode)) {
      obstacle_ = Obstacle::kNoRegularFile;
      error_ = "! " + temp + ", the temporary file of " + path +
               ", exists and is no regular file; remove it.\n";
      return false;
    }
    const int old = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (old < 0) {
      if (errno == ENOENT) continue;
      return fail(made, errno);
    }
    if (::flock(old, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      ::close(old);
      if (code == EWOULDBLOCK) {
        held_by_another_ = true;
        error_ = "! " + path + " is being written by another run (it holds " + temp + ").\n";
        return false;
      }
      return fail(made, code);
    }
    // Unlocked: left by a run that was killed. It goes, and a new one is made in its place.
    if (stillAt(old, temp) && ::unlink(temp.c_str()) != 0) {
      const int code = errno;
      ::close(old);
      return fail(made, code);
    }
    ::close(old);
  }
  return fail(made, EEXIST);
}

bool GuardedFile::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!writeAll(fd_, bytes)) {
    const int code = errno;
    // Leave the file holding only what was written whole.
    if (!direct_) {
      const bool cut = ::ftruncate(fd_, size_) == 0 && ::lseek(fd_, size_, SEEK_SET) == size_;
      (void)cut;  // the caller's message tells where the whole pieces end either way
    }
    return fail(path_ + " cannot be written", code);
  }
  size_ += static_cast<int64_t>(bytes.size());
  startWriteBack();
  return true;
}

bool GuardedFile::cutTo(int64_t size) {
  if (fd_ < 0 || size > size_) return false;
  if (size == size_) return true;
  if (direct_ || ::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) != size) return false;
  size_ = size;
  written_back_ = std::min(written_back_, size_);
  return true;
}

void GuardedFile::startWriteBack() {
  // Moving a new file over an existing one makes the file system write the new one out first;
  // started now and then while the file grows, that writing is done by the end. A hint only.
  if (direct_ || size_ - written_back_ < kWriteBackBytes) return;
  (void)::sync_file_range(fd_, written_back_, size_ - written_back_, SYNC_FILE_RANGE_WRITE);
  written_back_ = size_;
}

bool GuardedFile::commit() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  if (direct_) {
    written_path_.clear();
    return ::close(fd) == 0 || fail(path_ + " cannot be written", errno);
  }
  // The descriptor, and with it the lock, is held until the file is in place.
  bool ok = ::fsync(fd) == 0 || fail(written_path_ + " cannot be written to the disk", errno);
  if (ok && std::rename(written_path_.c_str(), path_.c_str()) != 0)
    ok = fail(written_path_ + " cannot be moved to " + path_, errno);
  if (ok) {
    // The folder's new entry on the disk as well; a folder that cannot be synced (some file
    // systems refuse it) keeps what its file system gives.
    const int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      if (::fsync(folder) != 0 && errno != EINVAL && errno != EROFS)
        ok = fail("the folder of " + path_ + " cannot be written to the disk", errno);
      ::close(folder);
    }
  } else {
    ::unlink(written_path_.c_str());
  }
  forgetOnStop(written_path_);
  if (::close(fd) != 0 && ok) ok = fail(path_ + " cannot be written", errno);
  written_path_.clear();
  return ok;
}

void GuardedFile::discard() {
  if (fd_ < 0) return;
  // Removed while it is still locked, so that no other run takes it over half made.
  if (!direct_) {
    ::unlink(written_path_.c_str());
    forgetOnStop(written_path_);
  }
  ::close(fd_);
  fd_ = -1;
  written_path_.clear();
}

}  // namespace velmora
