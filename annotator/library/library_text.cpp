#include "library/library_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
      return true;
    }
  }
  // Pipes, devices and files that cannot be mapped are read whole.
  char chunk[1 << 16];
  while (true) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) break;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

}  // namespace velmora
