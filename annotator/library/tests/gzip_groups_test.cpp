/*
 * Checks that GzipGroups cuts a text into gzip members at record ends and that the result does not
 * depend on the thread count or on how the text is fed in. A generated library text goes through
 * `grouped`, which collects the written members in one string, and `members` inflates that string
 * one member at a time so that the cuts become visible. `gzip6` compresses the same text in one
 * piece as the yardstick for size.
 */
#include "library/gzip_groups.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Records of a library as annotated, with pseudo-random peaks: text that compresses about as
// a real output does.
std::string annotatedRecords(size_t bytes) {
  std::string text;
  uint64_t state = 42;
  // A linear congruential generator from a fixed seed, so a run can be repeated. The low bits of
  // such a state repeat quickly; the shift by 33 leaves the upper 31 to draw from.
  auto next = [&](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % range;
  };
  const char* labels[] = {"b", "y", "a", "p", "y'", "Int/PE", "?"};
  for (int record = 0; text.size() < bytes; ++record) {
    text += "Name: PEPTIDE" + std::to_string(record % 97) + "K/2\nComment: Mods=0 Parent=" +
            std::to_string(400 + next(800)) + ".1234\nNum peaks: 40\n";
    for (int peak = 0; peak < 40; ++peak) {
      const uint64_t label = next(7);
      text += std::to_string(100 + next(1500)) + "." + std::to_string(1000 + next(9000)) + "\t" +
              std::to_string(next(100000)) + "\t\"" + labels[label] +
              (label == 6 ? "" : std::to_string(1 + next(15)) + "/" + std::to_string(next(20)) +
                                     "." + std::to_string(next(10)) + "ppm") +
              "\"\n";
    }
    text += "\n";
  }
  return text;
}

// Each gzip member of `file` decompressed on its own.
std::vector<std::string> members(const std::string& file) {
  std::vector<std::string> texts;
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
  z.avail_in = static_cast<uInt>(file.size());
  std::string text;
  char chunk[1 << 16];
  while (z.avail_in > 0) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    const int status = inflate(&z, Z_NO_FLUSH);
    text.append(chunk, sizeof chunk - z.avail_out);
    if (status == Z_STREAM_END) {
      texts.push_back(text);
      text.clear();
      // Keeps next_in and avail_in, so the next round starts at the header of the following
      // member.
      inflateReset(&z);
    } else if (status != Z_OK) {
      ADD_FAILURE() << "not gzip: " << status;
      break;
    }
  }
  EXPECT_TRUE(text.empty()) << "a member cut short";
  inflateEnd(&z);
  return texts;
}

// finish must follow the last add, as it hands out the text still held back. The append takes no
// lock, so it needs the write calls to come one at a time.
std::string grouped(const std::string& text, size_t threads, size_t chunk) {
  GzipGroups groups(threads);
  std::string file;
  const GzipGroups::Write write = [&](std::string_view member, size_t) {
    file += member;
    return true;
  };
  for (size_t at = 0; at < text.size(); at += chunk)
    EXPECT_TRUE(groups.add(std::string_view(text).substr(at, chunk), write));
  EXPECT_TRUE(groups.finish(write));
  return file;
}

std::string gzip6(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflate is called once with Z_FINISH, so the buffer must hold the whole result from the start.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// Members of whole records, the same bytes for every thread count and however the text comes,
// and about as small as gzip -6 of the same text.
TEST(GzipGroups, MembersHoldWholeRecordsAndDependOnTheTextAlone) {
  // Each of the first three members may run past kMemberBytes by up to 4095 bytes, 12285 in all;
  // the extra 12345 leaves text for a fourth.
  const std::string text = annotatedRecords(3 * GzipGroups::kMemberBytes + 12345);
  const std::string file = grouped(text, 1, text.size());
  for (const auto& [threads, chunk] : {std::pair<size_t, size_t>{4, 7777}, {16, 1 << 20}}) {
    EXPECT_EQ(grouped(text, threads, chunk), file) << threads << " threads, chunks of " << chunk;
  }
  const std::vector<std::string> texts = members(file);
  ASSERT_EQ(texts.size(), 4u);
  std::string joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    joined += texts[i];
    if (i + 1 == texts.size()) break;
    EXPECT_GE(texts[i].size(), GzipGroups::kMemberBytes) << i;
    // A generated record is under 1.5 kB, so a cut at the first record end past the member size
    // stays well within 4096.
    EXPECT_LT(texts[i].size(), GzipGroups::kMemberBytes + 4096) << i;
    EXPECT_EQ(texts[i].substr(texts[i].size() - 2), "\n\n") << i;
    EXPECT_EQ(texts[i + 1].rfind("Name: ", 0), 0u) << i;
  }
  EXPECT_EQ(joined, text);
  const double ratio = static_cast<double>(file.size()) / static_cast<double>(gzip6(text).size());
  EXPECT_LT(ratio, 1.05);
  EXPECT_GT(ratio, 0.95);
}

// With no empty line to cut at, 5 member sizes of text come out as 2, 2 and 1. Empty text gives no
// member at all, not an empty one.
TEST(GzipGroups, TextWithoutEmptyLinesIsCutAtTwiceTheMemberSize) {
  const std::string text(5 * GzipGroups::kMemberBytes, 'x');
  const std::vector<std::string> texts = members(grouped(text, 2, 1 << 20));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].size(), 2 * GzipGroups::kMemberBytes);
  EXPECT_EQ(texts[1].size(), 2 * GzipGroups::kMemberBytes);
  EXPECT_EQ(texts[2].size(), GzipGroups::kMemberBytes);
  EXPECT_TRUE(members(grouped("", 2, 1)).empty());
}

}  // namespace
}  // namespace velmora
