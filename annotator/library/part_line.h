#pragma once
// The first line of a part that velmora-split cut from a library:
//
//   #velmora-part <k>/<N> first=<f> records=<r> total=<t> lines-before=<l> library=<16 hex digits>
//       text=<16 hex digits>
//
// (one line) the k-th of N parts, holding the r records from the f-th (0-based) of the
// library's t, whose first record follows l lines of the library; the library is named by a
// fingerprint of its text, and `text` is the fingerprint of the part's own text after the line,
// which Velmora checks, so that a part changed after the split (records swapped, a byte changed)
// is refused rather than annotated into a merge that differs from one run. A
// reader that does not know the line skips it, as any text before the first record. Velmora
// counts line numbers from `lines-before`, so that a part's messages name the library's lines,
// and a part with no record is no failure. A first line that begins with "#velmora-part " but
// is not of this form is refused: numbering from a guess would name the wrong lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kPartLineMark = "#velmora-part";

struct PartLine {
  int64_t index = 1;  // 1-based
  int64_t count = 1;
  int64_t first_record = 0;  // 0-based ordinal in the library
  int64_t records = 0;
  int64_t total_records = 0;
  int64_t lines_before = 0;
  std::string library;  // libraryFingerprint of the library's text
  std::string text;     // libraryFingerprint of the part's text after the line
};

// The line without its line feed.
std::string partLineText(const PartLine& part);

// Reads a part line from `line` (no line feed); false, with the reason in `error`, when it is
// not of the form above.
bool readPartLine(std::string_view line, PartLine& part, std::string& error);

// When `text` begins with a part line, reads it into `part` and takes it (and its line feed)
// off `text`. False, with the reason in `error`, when the first line begins with the mark but
// is malformed, or when the rest of the text is not the one the line's fingerprint names; true
// (and `part` left empty) when there is no part line.
bool takePartLine(std::string_view& text, std::optional<PartLine>& part, std::string& error);

// 16 hexadecimal digits that tell two libraries apart (FNV-1a of the text).
std::string libraryFingerprint(std::string_view text);
// The same of a file's bytes as they are on disk; empty when it cannot be read.
std::string fileFingerprint(const std::string& path);
// Whether `text` is such a fingerprint.
bool isFingerprint(std::string_view text);

}  // namespace velmora
