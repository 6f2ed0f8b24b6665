#include "library/gzip_groups.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

namespace {

// The window deflate looks back into: a block's dictionary.
constexpr size_t kWindowBytes = size_t{32} << 10;
// Level 5: 1.8 % larger than gzip -6 of an annotated library, for three quarters of its time.
constexpr int kLevel = 5;

void putLittleEndian(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

// Threads that compress the blocks of one member at a time with the caller.
struct GzipGroups::Pool {
  struct Deflater {
    z_stream z{};
    bool ready = false;
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
      if (ready) deflateEnd(&z);
    }

    // Block [begin, end) of `text` as raw deflate data, with the text before it as its
    // dictionary; the last block of a member ends the stream, the others end on a byte (a sync
    // flush), so that the blocks joined are one deflate stream.
    bool compress(std::string_view text, size_t begin, size_t end, bool last, std::string& out) {
      if (!ready) {
        if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        ready = true;
      } else if (deflateReset(&z) != Z_OK) {
        return false;
      }
      if (begin > 0) {
        const size_t from = begin - std::min(begin, kWindowBytes);
        if (deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(text.data() + from),
                                 static_cast<uInt>(begin - from)) != Z_OK)
          return false;
      }
      const size_t size = end - begin;
      out.resize(deflateBound(&z, static_cast<uLong>(size)) + 64);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + begin));
      z.avail_in = static_cast<uInt>(size);
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
      if (z.avail_in != 0 || (last ? status != Z_STREAM_END : status != Z_OK)) return false;
      out.resize(out.size() - z.avail_out);
      return true;
    }
  };

  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable start, done;
  bool stopping = false;
  uint64_t job = 0;  // counts the members handed out
  // The member in work.
  std::string_view text;
  size_t blocks = 0, next = 0, finished = 0;
  bool failed = false;
  std::vector<std::string> out;
  std::vector<uLong> crc;
  Deflater own;

  explicit Pool(size_t count) {
    // More threads than a member has blocks would wait.
    const size_t helpers = std::min(count, kMemberBytes * 2 / kBlockBytes) - 1;
    try {
      threads.reserve(helpers);
      for (size_t i = 0; i < helpers; ++i) threads.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }  // the threads that could start do the work, with the same bytes
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    start.notify_all();
    for (std::thread& t : threads) t.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void serve() {
    Deflater deflater;
    uint64_t seen = 0;
    std::unique_lock lock(mutex);
    while (true) {
      start.wait(lock, [&] { return stopping || job != seen; });
      if (stopping) return;
      seen = job;
      lock.unlock();
      work(deflater);
      lock.lock();
    }
  }

  // Takes blocks of the member in work until none is left.
  void work(Deflater& deflater) {
    while (true) {
      size_t i;
      std::string_view member;
      size_t count;
      {
        std::lock_guard lock(mutex);
        if (next >= blocks) return;
        i = next++;
        member = text;
        count = blocks;
      }
      const size_t begin = i * kBlockBytes, end = std::min(member.size(), begin + kBlockBytes);
      bool ok = false;
      try {
        ok = deflater.compress(member, begin, end, i + 1 == count, out[i]);
        crc[i] = crc32(0L, reinterpret_cast<const Bytef*>(member.data() + begin),
                       static_cast<uInt>(end - begin));
      } catch (const std::bad_alloc&) {
        ok = false;
      }
      std::lock_guard lock(mutex);
      if (!ok) failed = true;
      if (++finished == count) done.notify_all();
    }
  }

  bool compress(std::string_view member, std::string& result) {
    const size_t count = std::max<size_t>(1, (member.size() + kBlockBytes - 1) / kBlockBytes);
    try {
      if (out.size() < count) out.resize(count);
      if (crc.size() < count) crc.resize(count);
    } catch (const std::bad_alloc&) {
      return false;
    }
    {
      std::lock_guard lock(mutex);
      text = member;
      blocks = count;
      next = finished = 0;
      failed = false;
      ++job;
    }
    if (count > 1) start.notify_all();
    work(own);
    {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return finished == blocks; });
      if (failed) return false;
    }
    uLong whole = crc[0];
    size_t bytes = 18;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0)
        whole = crc32_combine(whole, crc[i],
                              static_cast<z_off_t>(std::min(member.size(), (i + 1) * kBlockBytes) -
                                                   i * kBlockBytes));
      bytes += out[i].size();
    }
    try {
      result.clear();
      result.reserve(bytes);
      // The gzip header: deflate, no name, no time, made on Unix.
      result.append("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
      for (size_t i = 0; i < count; ++i) result += out[i];
      putLittleEndian(result, static_cast<uint32_t>(whole));
      putLittleEndian(result, static_cast<uint32_t>(member.size() & 0xffffffffu));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

GzipGroups::GzipGroups(size_t threads) : pool_(std::make_unique<Pool>(std::max<size_t>(1, threads))) {}

GzipGroups::~GzipGroups() = default;

bool GzipGroups::compressMember(std::string_view text, std::string& out, size_t threads) {
  Pool pool(std::max<size_t>(1, threads));
  return pool.compress(text, out);
}

bool GzipGroups::writeMember(size_t size, const Write& write) {
  if (!pool_->compress(std::string_view(held_).substr(0, size), member_) || !write(member_, size))
    return false;
  held_.erase(0, size);
  searched_ = 0;
  return true;
}

bool GzipGroups::add(std::string_view text, const Write& write) {
  try {
    held_.append(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  while (held_.size() >= kMemberBytes) {
    // A member ends after the empty line that ends a record; text without one (not a library)
    // is cut at twice the size.
    const size_t found = held_.find("\n\n", std::max(searched_, kMemberBytes - 2));
    if (found == std::string::npos && held_.size() < 2 * kMemberBytes) {
      searched_ = held_.size() - 1;
      return true;
    }
    const size_t end = found == std::string::npos ? 2 * kMemberBytes
                                                  : std::min(found + 2, 2 * kMemberBytes);
    if (!writeMember(end, write)) return false;
  }
  return true;
}

bool GzipGroups::finish(const Write& write) {
  return held_.empty() || writeMember(held_.size(), write);
}

}  // namespace velmora
