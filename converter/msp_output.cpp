#include "msp_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stop_cleanup.h"

namespace trascon {

namespace {

// Records are gathered up to this size before they are written.
constexpr std::size_t kWriteSize = 1 << 20;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void syncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string mspRecordText(const MspRecord& record) {
  std::string text;
  text.reserve(record.name_line.size() + record.comment_line.size() + record.peak_text.size() + 48);
  text += "Name: ";
  text += record.name_line;
  text += "\nComments: ";
  text += record.comment_line;
  text += "\nNum peaks: ";
  text += std::to_string(record.peak_count);
  text += '\n';
  text += record.peak_text;
  text += '\n';
  return text;
}

MspOutput::MspOutput(const std::string& path) : path_(path) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    failed_path_ = path;
    failure_ = std::strerror(EISDIR);
    return;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ >= 0) {
      written_path_ = path;
      opening_ = OutputOpening::kOpen;
    } else {
      failed_path_ = path;
      fail(errno);
    }
    return;
  }
  const std::string temporary = path + std::string(kIncompleteSuffix);
  failed_path_ = temporary;
  installStopCleanup();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const StopSignalsHeld held;
    // A new temporary is created exclusively and never through a link; an entry already there is
    // taken over only when it is a plain file of one name, as a stopped run leaves it: a link or a
    // second name planted there would make the run write over another file.
    struct stat entry {};
    const bool there = ::lstat(temporary.c_str(), &entry) == 0;
    if (there && (!S_ISREG(entry.st_mode) || entry.st_nlink != 1)) {
      opening_ = OutputOpening::kUnsafeTemporary;
      failure_ = S_ISLNK(entry.st_mode) ? "a symbolic link" : !S_ISREG(entry.st_mode) ? "not a plain file"
                                                                                    : "a file of several names";
      return;
    }
    const int fd = there ? ::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)
                         : ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if ((errno == EEXIST && !there) || (errno == ENOENT && there)) continue;  // changed meanwhile
      fail(errno);
      return;
    }
    // Locked before it is emptied: a second run on the same output leaves it alone. A file
    // system without locks is written unlocked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      opening_ = OutputOpening::kHeldByAnotherRun;
      return;
    }
    // The run that held the file may have moved it into place between the open and the lock;
    // that finished library must not be emptied, so the name is opened again.
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(temporary.c_str(), &named) == 0 && sameFile(opened, named) &&
        opened.st_nlink == 1) {
      if (::ftruncate(fd, 0) != 0) {
        fail(errno);
        ::unlink(temporary.c_str());
        ::close(fd);
        return;
      }
      fd_ = fd;
      written_path_ = temporary;
      removeOnStop(temporary);
      opening_ = OutputOpening::kOpen;
      return;
    }
    ::close(fd);
  }
  failure_ = "it kept changing while it was opened";
}

MspOutput::~MspOutput() { discard(); }

bool MspOutput::write(std::string_view record_text) {
  if (fd_ < 0 || !failure_.empty()) return false;
  buffer_ += record_text;
  ++records_;
  return buffer_.size() < kWriteSize || flush();
}

bool MspOutput::flush() {
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      buffer_.clear();
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
  return true;
}

void MspOutput::fail(int error) {
  if (failure_.empty()) failure_ = std::strerror(error);
}

bool MspOutput::finish() {
  if (fd_ < 0) return false;
  const bool direct = written_path_ == path_;
  bool ok = failure_.empty() && flush();
  // The data must be on the disk before the name says the library is complete; a file system
  // that cannot sync (EINVAL) is taken as it is.
  if (ok && !direct && ::fsync(fd_) != 0 && errno != EINVAL) {
    fail(errno);
    ok = false;
  }
  // The lock stays held through a second descriptor until the file is in place or removed.
  const int lock = direct ? -1 : ::dup(fd_);
  if (::close(fd_) != 0 && ok) {
    fail(errno);
    ok = false;
  }
  fd_ = -1;
  if (ok && !direct && std::rename(written_path_.c_str(), path_.c_str()) != 0) {
    fail(errno);
    ok = false;
  }
  if (!ok && !direct) ::unlink(written_path_.c_str());
  if (lock >= 0) ::close(lock);
  if (!direct) forgetOnStop(written_path_);
  // The new name is on the disk only once its folder is: after a power cut the path then holds
  // the complete library or the earlier one.
  if (ok && !direct) syncFolderOf(path_);
  written_path_.clear();
  return ok;
}

void MspOutput::discard() {
  // Removed while still locked, so that no other run takes the name in between.
  if (!written_path_.empty() && written_path_ != path_) {
    ::unlink(written_path_.c_str());
    forgetOnStop(written_path_);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  written_path_.clear();
}

void reportOutputOpenFailure(std::ostream& console, const MspOutput& output, const std::string& path) {
  if (output.opening() == OutputOpening::kHeldByAnotherRun)
    console << path << " is being written by another run (it holds " << path << kIncompleteSuffix
            << "); this run writes nothing.\n";
  else if (output.opening() == OutputOpening::kUnsafeTemporary)
    console << path << " can not be created: " << output.failedPath() << " is there and is " << output.failure()
            << ", which this run does not write through; remove it. This run writes nothing.\n";
  else
    console << path << " can not be created (" << output.failedPath() << ": "
            << (output.failure().empty() ? std::string("unknown reason") : output.failure()) << ").\n";
}

void reportOutputWriteFailure(std::ostream& console, const MspOutput& output, const std::string& path) {
  console << path << " could not be written completely";
  if (!output.failure().empty()) console << " (" << output.failure() << ")";
  console << "; the conversion stopped.\n";
}

}  // namespace trascon
