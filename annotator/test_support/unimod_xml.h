#pragma once
// Unimod's unimod.xml read for the tests: each entry's title, record id, delta composition,
// mono mass and specificities. The full list of the field is Debian's openms-common
// (/usr/share/openms/CHEMISTRY/unimod.xml) when installed; a checked-in extract holds the
// entries the built-in table is written with.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support/test_context.h"

namespace velmora::testing {

struct UnimodXmlEntry {
  int accession = 0;
  std::map<std::string, int> composition;  // isotopes as "13C", "15N"
  double mono_mass = 0.0;
  std::vector<std::pair<std::string, std::string>> specificities;  // site, position
  bool substitution = false;  // classified as an amino-acid substitution
};

inline std::string xmlText(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&gt;", ">"}, {"&lt;", "<"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities)
    for (size_t at; (at = s.find(entity)) != std::string::npos;) s.replace(at, std::string(entity).size(), c);
  return s;
}

inline std::filesystem::path unimodXmlPath() {
  const std::filesystem::path full = "/usr/share/openms/CHEMISTRY/unimod.xml";
  if (std::filesystem::exists(full)) return full;
  return std::filesystem::path(VELMORA_TEST_DIR).parent_path() / "chemistry" / "tests" / "unimod-extract.xml";
}

// The value of attribute `name` in the tag that starts at `at`.
inline std::string xmlAttribute(const std::string& text, size_t at, const std::string& name) {
  // The tag ends at the first ">" outside quotes (titles hold "->" as it is).
  size_t end = at;
  for (bool quoted = false; end < text.size() && (quoted || text[end] != '>'); ++end)
    if (text[end] == '"') quoted = !quoted;
  size_t key = text.find(name + "=\"", at);
  while (key != std::string::npos && key < end && text[key - 1] != ' ' && text[key - 1] != '\t' &&
         text[key - 1] != '\n')
    key = text.find(name + "=\"", key + 1);
  if (key == std::string::npos || key > end) return {};
  const size_t begin = key + name.size() + 2;
  return xmlText(text.substr(begin, text.find('"', begin) - begin));
}

// Title -> entry.
inline const std::map<std::string, UnimodXmlEntry>& unimodXml() {
  static const std::map<std::string, UnimodXmlEntry> entries = [] {
    std::map<std::string, UnimodXmlEntry> out;
    const std::string text = readFile(unimodXmlPath());
    for (size_t at = text.find("<umod:mod "); at != std::string::npos; at = text.find("<umod:mod ", at + 1)) {
      const size_t end = text.find("</umod:mod>", at);
      UnimodXmlEntry e;
      e.accession = std::stoi(xmlAttribute(text, at, "record_id"));
      for (size_t s = text.find("<umod:specificity ", at); s < end; s = text.find("<umod:specificity ", s + 1)) {
        e.specificities.emplace_back(xmlAttribute(text, s, "site"), xmlAttribute(text, s, "position"));
        if (xmlAttribute(text, s, "classification") == "AA substitution") e.substitution = true;
      }
      const size_t delta = text.find("<umod:delta ", at);
      const size_t delta_end = text.find("</umod:delta>", delta);
      e.mono_mass = std::stod(xmlAttribute(text, delta, "mono_mass"));
      for (size_t el = text.find("<umod:element ", delta); el < delta_end; el = text.find("<umod:element ", el + 1))
        e.composition[xmlAttribute(text, el, "symbol")] += std::stoi(xmlAttribute(text, el, "number"));
      out[xmlAttribute(text, at, "title")] = std::move(e);
      at = end;
    }
    return out;
  }();
  return entries;
}

}  // namespace velmora::testing
