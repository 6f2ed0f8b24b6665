/*
 * Brings a library into memory as one contiguous text, which data_ and size_ delimit.
 * LibraryText::open() maps a regular file or reads other input into buffer_; then
 * decompressIfGzip(), checkEncoding() and readPart() run in that order, each working on the bounds
 * the step before left and ending the run with failure_ set when it refuses the text. The mapping
 * or buffer_ owns the bytes, and data_ may point past its start. GrowingText gives the buffer its
 * memory straight from the system, so that running out is a return value which outOfMemory() turns
 * into a message.
 */
#include "library/library_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace velmora {

namespace {

// outOfMemory() recognises this text by its address, not its characters: callers have to pass this
// constant itself to get the advice for compressed input.
constexpr const char* kCompressedTooLarge = "is gzip-compressed and its text does not fit in memory";

// Closes the descriptor at every return of open(). The mapping outlives that, and file_ is a
// duplicate of its own.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd > 0) ::close(fd);  // standard input (0) stays open
  }
};

// Whole nanoseconds, so that two changes within one second still differ: 2 s and 5 ns give
// 2000000005.
long long modificationNs(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Standard input named by a path (/dev/stdin, /proc/self/fd/0) is read from the descriptor
// itself: opening a FIFO again waits for a writer that may be gone.
bool namesStandardInput(const std::string& path) {
  if (path == "-") return true;
  struct stat named {}, input {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &input) == 0 &&
         S_ISFIFO(named.st_mode) && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

}  // namespace

LibraryText::~LibraryText() {
  if (mapping_) ::munmap(mapping_, mapping_size_);
  if (file_ >= 0) ::close(file_);
}

bool LibraryText::open(const std::string& path) {
  Descriptor file{namesStandardInput(path) ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) {
    file_size_ = static_cast<long long>(st.st_size);
    file_mtime_ns_ = modificationNs(st);
    // Kept for unchanged(), which asks the open file and not the path: the answer concerns the
    // file read even when the path names another by then.
    file_ = ::dup(file.fd);
    if (file_ < 0) return false;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
      mapping_ = p;
      mapping_size_ = static_cast<size_t>(st.st_size);
      data_ = static_cast<const char*>(p);
      size_ = mapping_size_;
      return decompressIfGzip() && checkEncoding() && readPart();
    }
  }
  // Pipes, FIFOs, devices and files that cannot be mapped are read whole.
  if (!readWhole(file.fd)) return false;
  // Taken only after the last read, since the buffer may move while it grows.
  data_ = buffer_.data();
  size_ = buffer_.size();
  return decompressIfGzip() && checkEncoding() && readPart();
}

void LibraryText::dropPagesBefore(size_t offset) const {
  const char* map = static_cast<const char*>(mapping_);
  if (!map || data_ < map || data_ >= map + mapping_size_) return;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Counted from the start of the mapping, as data_ may stand behind a byte-order mark or part
  // line. With pages of 4096 bytes, data_ 3 bytes in and offset 8190, end is 8193 and two pages
  // go; the page that holds byte 8193 stays.
  const size_t end = static_cast<size_t>(data_ - map) + std::min(offset, size_);
  // The pages of an unchanged private mapping of a file are the file's: dropping them loses
  // nothing.
  if (end >= page) ::madvise(mapping_, end / page * page, MADV_DONTNEED);
}

bool LibraryText::readWhole(int fd) {
  constexpr size_t kChunk = size_t{1} << 16;
  while (true) {
    if (buffer_.room() < kChunk && !buffer_.reserve(kChunk))
      return outOfMemory("does not fit in memory", buffer_.size());
    const ssize_t n = ::read(fd, buffer_.end(), buffer_.room());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure_ = "can not be read";
      return false;
    }
    if (n == 0) return true;
    buffer_.grow(static_cast<size_t>(n));
  }
}

// Gives false, so that callers can return it directly. `bytes` is passed by value, which lets the
// size survive the release of the buffer; it is shown in whole MiB, rounded down.
bool LibraryText::outOfMemory(const char* what, size_t bytes) {
  failure_text_ = std::string(what) + " (" + std::to_string(bytes >> 20) + " MiB " +
                  (what == kCompressedTooLarge ? "decompressed" : "read") +
                  " when no more memory could be had); " +
                  (what == kCompressedTooLarge
                       ? "decompress it to a file (gunzip), which is mapped, not copied, or "
                       : file_ >= 0 ? "" : "give it as a file, which is mapped, not copied, or ") +
                  "allow the run more memory";
  failure_ = failure_text_.c_str();
  buffer_.release();
  return false;
}

bool LibraryText::unchanged() const {
  if (file_ < 0) return true;
  struct stat st {};
  if (::fstat(file_, &st) != 0) return false;
  return static_cast<long long>(st.st_size) == file_size_ && modificationNs(st) == file_mtime_ns_;
}

bool LibraryText::checkEncoding() {
  // Past the end this gives 0x100, which equals no byte, so that a text shorter than four bytes
  // matches none of the patterns it cannot fill.
  const auto byte = [&](size_t i) { return i < size_ ? static_cast<unsigned char>(data_[i]) : 0x100u; };
  if (byte(0) == 0xff && byte(1) == 0xfe) {
    failure_ = "is UTF-16 text (little-endian, with a byte-order mark); save it as UTF-8";
    return false;
  }
  if (byte(0) == 0xfe && byte(1) == 0xff) {
    failure_ = "is UTF-16 text (big-endian, with a byte-order mark); save it as UTF-8";
    return false;
  }
  // UTF-16 without a mark: ASCII characters with a NUL byte after (or before) each.
  if (byte(0) != 0 && byte(1) == 0 && byte(2) != 0 && byte(3) == 0) {
    failure_ = "is UTF-16 text (little-endian, NUL bytes between the characters); save it as UTF-8";
    return false;
  }
  if (byte(0) == 0 && byte(1) != 0 && byte(2) == 0 && byte(3) != 0 && byte(1) < 0x80 &&
      byte(3) < 0x80) {
    failure_ = "is UTF-16 text (big-endian, NUL bytes before the characters); save it as UTF-8";
    return false;
  }
  // A UTF-8 byte-order mark is no part of the first line.
  if (byte(0) == 0xef && byte(1) == 0xbb && byte(2) == 0xbf) {
    data_ += 3;
    size_ -= 3;
  }
  return true;
}

bool LibraryText::readPart() {
  // A local view: data_ and size_ take over its new bounds only when the part line was accepted.
  std::string_view text = this->text();
  if (!takePartLine(text, part_, part_failure_)) {
    failure_ = part_failure_.c_str();
    return false;
  }
  data_ = text.data();
  size_ = text.size();
  return true;
}

bool LibraryText::decompressIfGzip() {
  const auto gzipMagic = [](const char* p, size_t n) {
    return n >= 2 && static_cast<unsigned char>(p[0]) == 0x1f &&
           static_cast<unsigned char>(p[1]) == 0x8b;
  };
  if (!gzipMagic(data_, size_)) return true;
  // The compressed bytes: the mapping, or what was read whole (taken out of the way of the text).
  GrowingText compressed_read;
  // The swap exchanges pointers and moves no bytes, so data_ still points at the compressed input,
  // which lives until this function returns.
  if (!mapping_) compressed_read.swap(buffer_);
  const char* in = data_;
  const size_t in_size = size_;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return outOfMemory(kCompressedTooLarge, 0);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
  size_t left = in_size;
  int status = Z_OK;
  bool trailing = false, no_memory = false;
  constexpr size_t kChunk = size_t{1} << 16;
  while (true) {
    if (z.avail_in == 0 && left > 0) {
      // zlib counts in 32 bits, so input goes in by at most 1 GiB: 3 GiB take three rounds. `left`
      // is what zlib has not been given yet.
      const uInt take = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
      z.avail_in = take;
      left -= take;
    }
    if (buffer_.room() < kChunk && !buffer_.reserve(kChunk)) {
      no_memory = true;
      break;
    }
    const size_t room = std::min<size_t>(buffer_.room(), 1u << 30);
    // Fetched anew each round, because reserve() may have moved the buffer.
    z.next_out = reinterpret_cast<Bytef*>(buffer_.end());
    z.avail_out = static_cast<uInt>(room);
    status = inflate(&z, Z_NO_FLUSH);
    buffer_.grow(room - z.avail_out);
    if (status == Z_STREAM_END) {
      if (z.avail_in == 0 && left == 0) break;
      // Concatenated gzip members make one file, as gunzip reads them; anything else after
      // the last member (zeros that fill a block, say) is no part of the text.
      const size_t at = in_size - left - z.avail_in;
      if (!gzipMagic(in + at, in_size - at)) {
        trailing = true;
        break;
      }
      if (inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) break;
    // No progress with input still there only means more output room is needed; with none left the
    // stream lacks its end, and the status check below refuses it.
    if (status == Z_BUF_ERROR && z.avail_in == 0 && left == 0) break;  // cut short
  }
  const size_t trailing_at = in_size - left - z.avail_in;
  inflateEnd(&z);
  // Checked before status, which may still be Z_STREAM_END from the member before.
  if (no_memory)
    return outOfMemory(kCompressedTooLarge, buffer_.size());
  if (trailing) {
    failure_text_ = "is gzip-compressed but has trailing data after the last member (from byte " +
                    std::to_string(trailing_at) + " of " + std::to_string(in_size) + ")";
    failure_ = failure_text_.c_str();
    return false;
  }
  if (status != Z_STREAM_END) {
    failure_ = "is gzip-compressed but cannot be decompressed (damaged or cut short)";
    return false;
  }
  if (mapping_) {
    ::munmap(mapping_, mapping_size_);
    // Keeps the destructor from unmapping twice and makes dropPagesBefore() do nothing.
    mapping_ = nullptr;
  }
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

GrowingText::~GrowingText() { release(); }

void GrowingText::release() {
  if (data_) ::munmap(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

// A failed attempt leaves the old mapping and its bytes as they were. Success may move them, so
// pointers from data() or end() no longer hold.
bool GrowingText::reserve(size_t more) {
  if (capacity_ - size_ >= more) return true;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const auto rounded = [page](size_t n) { return (n + page - 1) / page * page; };
  const size_t needed = size_ + more;
  // Doubling, while it can be had; then in steps of what is needed.
  for (const size_t want : {std::max({capacity_ * 2, needed, size_t{1} << 20}), needed}) {
    const size_t bytes = rounded(want);
    void* p = data_ ? ::mremap(data_, capacity_, bytes, MREMAP_MAYMOVE)
                    : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) continue;
    data_ = static_cast<char*>(p);
    capacity_ = bytes;
    return true;
  }
  return false;
}

}  // namespace velmora
