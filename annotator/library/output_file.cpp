#include "library/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>

namespace velmora {

struct GzipMembers::Stream {
  z_stream z{};
  bool ready = false;
  Stream() { ready = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                                  Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Stream() {
    if (ready) deflateEnd(&z);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
};

GzipMembers::GzipMembers() : stream_(std::make_unique<Stream>()) {}
GzipMembers::~GzipMembers() = default;

bool GzipMembers::append(std::string_view text, std::string& out) {
  z_stream& z = stream_->z;
  if (!stream_->ready || deflateReset(&z) != Z_OK) return false;
  const size_t at = out.size();
  out.resize(at + deflateBound(&z, static_cast<uLong>(text.size())) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
  z.avail_out = static_cast<uInt>(out.size() - at);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    out.resize(at);
    return false;
  }
  out.resize(out.size() - z.avail_out);
  return true;
}

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path) {
  discard();
  path_ = path;
  struct stat st {};
  const bool direct = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  written_path_ = direct ? path : path + std::string(kIncompleteSuffix);
  held_by_another_ = false;
  // The temporary file is locked before it is emptied: a second run on the same output finds
  // it locked and leaves it alone.
  fd_ = ::open(written_path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (direct ? O_TRUNC : 0), 0666);
  if (fd_ >= 0 && !direct && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    held_by_another_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0 && !direct && ::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(written_path_.c_str());
  }
  written_ = written_back_ = 0;
  if (endsWith(path, ".gz")) gzip_ = std::make_unique<GzipMembers>();
  if (fd_ < 0) written_path_.clear();
  return fd_ >= 0;
}

bool OutputFile::openDescriptor(int fd) {
  discard();
  path_ = written_path_ = "-";
  held_by_another_ = false;
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  written_ = written_back_ = 0;
  if (fd_ < 0) written_path_.clear();
  return fd_ >= 0;
}

bool OutputFile::append(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (gzip_) {
    if (bytes.empty()) return true;
    compressed_.clear();
    if (!gzip_->append(bytes, compressed_)) return false;
    bytes = compressed_;
  }
  return appendBytes(bytes);
}

bool OutputFile::appendMembers(std::string_view members) {
  return fd_ >= 0 && appendBytes(members);
}

bool OutputFile::appendBytes(std::string_view bytes) {
  if (!writeAll(fd_, bytes)) {
    // Leave the file holding only the pieces written completely.
    const bool cut = ::ftruncate(fd_, written_) == 0;
    (void)cut;  // the caller's message tells where the good pieces end either way
    return false;
  }
  written_ += static_cast<int64_t>(bytes.size());
  startWriteBack();
  return true;
}

void OutputFile::startWriteBack() {
  // Moving a new file over an existing one makes the file system write the new one out first;
  // for a large library that took tens of milliseconds at the end of a run that had none to
  // spare. Started now and then while the file grows, the writing is done by then. A hint only:
  // where it is not supported, nothing changes.
  if (written_path_ == path_ || written_ - written_back_ < kWriteBackBytes) return;
  (void)::sync_file_range(fd_, written_back_, written_ - written_back_, SYNC_FILE_RANGE_WRITE);
  written_back_ = written_;
}

bool OutputFile::commit() {
  if (written_path_.empty()) return false;
  const int fd = fd_;
  fd_ = -1;
  // The lock stays held through a second descriptor until the file is in place.
  const int lock = fd >= 0 ? ::dup(fd) : -1;
  bool ok = fd < 0 || ::close(fd) == 0;
  if (ok && written_path_ != path_) ok = std::rename(written_path_.c_str(), path_.c_str()) == 0;
  if (!ok && written_path_ != path_) ::unlink(written_path_.c_str());
  if (lock >= 0) ::close(lock);
  written_path_.clear();
  return ok;
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!written_path_.empty() && written_path_ != path_) ::unlink(written_path_.c_str());
  written_path_.clear();
}

}  // namespace velmora
