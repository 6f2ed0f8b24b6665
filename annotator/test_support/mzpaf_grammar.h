#pragma once
// The mzPAF 1.0.1 grammar for tests: the standard's regular expression for one annotation.

#include <regex>

namespace velmora::testing {

// One annotation of the mzPAF 1.0.1 regular expression (its named groups dropped).
inline const std::regex& mzpafGrammar() {
  static const std::regex re(
      R"(^&?(?:\d+@)?(?:(?:(?:da|db|wa|wb|[axbyczdwv]\.?)\d+(?:\{.+\})?)|(?:m\d+:\d+(?:\{.+\})?))"
      R"(|p|(?:I[A-Z](?:\[[^\]]+\])?)|(?:r\[[^\]]+\])|(?:f\{[A-Za-z0-9\[\]]+\})|(?:_\{[^\{\}\s,/]+\}))"
      R"(|(?:s\{[^\}]+\})|(?:\?\d*)))"
      R"((?:[+-]\d*(?:(?:(?:\[[0-9]+[A-Z][A-Za-z0-9]*\])|(?:[A-Z][A-Za-z0-9]*))+)"
      R"(|\[(?:[A-Za-z0-9:\.]+)(?:\[(?:[A-Za-z0-9\.:\-]+)\])?\]))*)"
      R"((?:[+-]\d*i(?:\d+[A-Z][a-z]*|A)?)*(?:\[M(?:[+-]\d*[A-Z][A-Za-z0-9]*)+\])?(?:\^[+-]?\d+)?)"
      R"((?:/[+-]?\d+(?:\.\d+)?(?:ppm)?)?(?:\*\d*(?:\.\d+)?)?$)");
  return re;
}

}  // namespace velmora::testing
