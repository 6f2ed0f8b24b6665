/*
 * Looks up the name and colour of an ion family in one constant table, indexed by the enum's
 * value.
 */
#include "report_figures/ion_family.h"

namespace velmora {

namespace {

struct FamilyLook {
  std::string_view name, colour;
};

// Rows follow the order of ReportFamily; kCount has no row, so it must not be looked up.
constexpr FamilyLook kLooks[kReportFamilies] = {
    {"b", "#1f5fbf"},        {"a", "#6a8fd6"},         {"y", "#c8302c"},
    {"p", "#7b3fa0"},        {"immonium", "#c98a00"},  {"internal", "#2a9d8f"},
    {"reporter", "#8c564b"}, {"b'", "#0b3d91"},        {"y'", "#8b1a1a"},
    {"Y", "#e0620d"},        {"oxonium", "#2e8b2e"},   {"diagnostic", "#b5489a"},
};

}  // namespace

std::string_view familyName(ReportFamily f) { return kLooks[static_cast<size_t>(f)].name; }
std::string_view familyColour(ReportFamily f) { return kLooks[static_cast<size_t>(f)].colour; }

}  // namespace velmora
