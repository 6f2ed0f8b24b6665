#pragma once
// The ion families the quality report sorts labels into, across the plain and the glycopeptide
// path, with the short names and colours the page shows them by.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

enum class ReportFamily : uint8_t {
  kB, kA, kY, kPrecursor, kImmonium, kInternal, kReporter, kBPrime, kYPrime, kYIon, kOxonium,
  kDiagnostic, kCount
};

inline constexpr size_t kReportFamilies = static_cast<size_t>(ReportFamily::kCount);

// "b", "a", "y", "p", "immonium", "internal", "reporter", "b'", "y'", "Y", "oxonium",
// "diagnostic".
std::string_view familyName(ReportFamily f);
// A CSS colour of the family's sticks and marks.
std::string_view familyColour(ReportFamily f);

}  // namespace velmora
