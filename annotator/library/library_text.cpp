#include "library/library_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

namespace velmora {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

LibraryText::~LibraryText() {
  if (mapping_) ::munmap(mapping_, size_);
}

bool LibraryText::open(const std::string& path) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
      mapping_ = p;
      data_ = static_cast<const char*>(p);
      size_ = static_cast<size_t>(st.st_size);
      return decompressIfGzip();
    }
  }
  // Pipes, devices and files that cannot be mapped are read whole.
  char chunk[1 << 16];
  while (true) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
  data_ = buffer_.data();
  size_ = buffer_.size();
  return decompressIfGzip();
}

bool LibraryText::decompressIfGzip() {
  if (size_ < 2 || static_cast<unsigned char>(data_[0]) != 0x1f ||
      static_cast<unsigned char>(data_[1]) != 0x8b)
    return true;
  std::string text;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_));
  size_t left = size_;
  int status = Z_OK;
  char chunk[1 << 16];
  while (true) {
    if (z.avail_in == 0 && left > 0) {
      const uInt take = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
      z.avail_in = take;
      left -= take;
    }
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    text.append(chunk, sizeof chunk - z.avail_out);
    if (status == Z_STREAM_END) {
      // Concatenated gzip members make one file, as gunzip reads them.
      if (z.avail_in == 0 && left == 0) break;
      if (inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) break;
    if (status == Z_BUF_ERROR && z.avail_in == 0 && left == 0) break;  // cut short
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    failure_ = "is gzip-compressed but cannot be decompressed (damaged or cut short)";
    return false;
  }
  if (mapping_) {
    ::munmap(mapping_, size_);
    mapping_ = nullptr;
  }
  buffer_ = std::move(text);
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

}  // namespace velmora
