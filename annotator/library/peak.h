#pragma once
// One peak line of a record as read: its numbers and texts.

#include <cstdint>
#include <string_view>

namespace velmora {

// One peak line of the record. Its peak index is first_peak_index + its position.
struct Peak {
  double peak_mz = 0.0;
  int64_t peak_intensity = 0;     // truncated intensity + 1
  std::string_view line_text;     // the line up to the quote of its annotation (all of it without)
  std::string_view old_annotation;  // the text after the opening quote of an annotation read
  bool had_annotation = false;    // the line was read with a quoted annotation
};

}  // namespace velmora
