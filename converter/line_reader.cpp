#include "line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trascon {

namespace {

constexpr std::size_t kReadSize = 1 << 20;

}  // namespace

LineReader::LineReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

std::string LineReader::readError() const { return error_ == 0 ? std::string() : std::string(std::strerror(error_)); }

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::fill() {
  if (fd_ < 0 || at_end_ || failed_) return false;
  // Keep the unread part at the front; grow the buffer only for a line longer than it.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < kReadSize / 2) buffer_.resize(std::max(buffer_.size() * 2, kReadSize));
  while (true) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    (n == 0 ? at_end_ : failed_) = true;
    return false;
  }
}

bool LineReader::next(std::string_view& line) {
  std::size_t searched = begin_;
  while (true) {
    const char* newline =
        end_ > searched ? static_cast<const char*>(std::memchr(buffer_.data() + searched, '\n', end_ - searched))
                        : nullptr;
    if (newline != nullptr) {
      const std::size_t length = static_cast<std::size_t>(newline - (buffer_.data() + begin_));
      line = std::string_view(buffer_.data() + begin_, length);
      begin_ += length + 1;
      position_ += static_cast<std::int64_t>(length) + 1;
      break;
    }
    searched = end_ - begin_;  // where the search goes on once fill() moved the rest to the front
    if (!fill()) {
      // A last line without its line feed; a read error ends the lines too.
      if (begin_ == end_ || failed_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      position_ += static_cast<std::int64_t>(line.size());
      begin_ = end_;
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  if (!next(view)) return false;
  line.assign(view);
  return true;
}

}  // namespace trascon
