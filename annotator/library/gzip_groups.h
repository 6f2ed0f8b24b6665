#pragma once
// Gzip output in groups of records: the text is cut into gzip members of about kMemberBytes,
// each ending at the first empty line (the end of a record) at or after that size, so that the
// members hold whole records and depend on the text alone, whatever the threads. A member is
// compressed in blocks of kBlockBytes by the threads at once, each block with the 32 KiB of
// text before it as its dictionary, which makes it as small as one gzip stream of the same
// text at the same level; gzip readers read the members one after the other as one text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class GzipGroups {
 public:
  static constexpr size_t kMemberBytes = size_t{4} << 20;
  static constexpr size_t kBlockBytes = size_t{128} << 10;
  // Gets each member made, in order, with the bytes of text it holds; false when it cannot be
  // written.
  using Write = std::function<bool(std::string_view member, size_t text_bytes)>;

  // `threads` compress a member's blocks (the caller's among them); the bytes are the same for
  // every count.
  explicit GzipGroups(size_t threads = 1);
  GzipGroups(const GzipGroups&) = delete;
  GzipGroups& operator=(const GzipGroups&) = delete;
  ~GzipGroups();

  // Takes text; every member it completes goes to `write`. False when a member could not be
  // made (no memory) or written.
  bool add(std::string_view text, const Write& write);
  // The text held back, as the last member (nothing when there is none).
  bool finish(const Write& write);
  // Text taken but not yet in a member.
  size_t held() const { return held_.size(); }
  // Drops held text back to `size` bytes (at most held()), text that is not to be written.
  void dropHeldTo(size_t size) {
    if (size < held_.size()) held_.resize(size);
  }

  // One member of `text`, compressed with `threads` threads; false when zlib fails.
  static bool compressMember(std::string_view text, std::string& out, size_t threads = 1);

 private:
  bool writeMember(size_t size, const Write& write);
  struct Pool;
  std::unique_ptr<Pool> pool_;
  std::string held_;
  std::string member_;
  size_t searched_ = 0;  // where the search for the next member's end goes on
};

}  // namespace velmora
