// The names the outputs give the modifications: every row of the built-in table, on every
// residue, at the N-terminus, inside and at the C-terminus, is either written with a Unimod
// entry that has the row's composition and lists that residue (or terminus), or written as its
// composition; and no Unimod entry of the same composition that would fit is passed over.
// Checked against Unimod's own list (Debian openms-common's unimod.xml) when installed, else
// against the checked-in extract. Rows of mod_added.txt are never named.

#include <gtest/gtest.h>

#include "chemistry/formula.h"
#include "chemistry/unimod_names.h"
#include "test_support/test_context.h"
#include "test_support/unimod_xml.h"

namespace velmora {
namespace {

using Counts = std::map<std::string, int>;

Counts nonZero(Counts c) {
  std::erase_if(c, [](const auto& term) { return term.second == 0; });
  return c;
}

enum class Where { kFirst, kInside, kLast };

// Whether a Unimod specificity (site, position) admits a modification placed so.
bool admits(const std::pair<std::string, std::string>& specificity, char residue, Where where, ModPlace place) {
  const auto& [site, position] = specificity;
  const bool n_term = position.find("N-term") != std::string::npos;
  const bool c_term = position.find("C-term") != std::string::npos;
  switch (place) {
    case ModPlace::kResidue:
      return site == std::string(1, residue) &&
             (position == "Anywhere" || (n_term && where == Where::kFirst) || (c_term && where == Where::kLast));
    case ModPlace::kNTerm:
      return site == "N-term" && where == Where::kFirst;
    case ModPlace::kCTerm:
      return site == "C-term" && where == Where::kLast;
  }
  return false;
}

// The row's composition as Unimod writes it; the label pseudo-elements compare by mass.
bool sameComposition(const AnnotatorContext& ctx, const std::string& formula,
                     const testing::UnimodXmlEntry& e) {
  const Counts row = nonZero(formulaCounts(formula));
  if (row.count("Zz") || row.count("Zy")) {
    std::string text = formula;
    return std::abs(formulaMass(text, ctx.tables().elements) - e.mono_mass) < 1e-4;
  }
  return row == nonZero(e.composition);
}

TEST(UnimodNames, EveryTableRowNamedWithTheSameCompositionWhereUnimodListsIt) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  const auto& unimod = testing::unimodXml();
  const bool full = testing::unimodXmlPath().string().find("extract") == std::string::npos;
  ASSERT_FALSE(unimod.empty()) << testing::unimodXmlPath();
  std::map<Counts, std::vector<const std::string*>> by_composition;
  for (const auto& [title, e] : unimod)
    if (!e.substitution) by_composition[nonZero(e.composition)].push_back(&title);
  size_t named = 0;
  for (const auto& [name, formula] : ctx.tables().mod_formulas) {
    ASSERT_EQ(ctx.tables().mod_added_lines.count(name), 0u) << name;
    const Counts composition = nonZero(formulaCounts(formula));
    for (const auto& [letter, residue_formula] : ctx.tables().residue_formulas) {
      const char residue = letter[0];
      for (const Where where : {Where::kFirst, Where::kInside, Where::kLast}) {
        const int position = where == Where::kFirst ? 0 : where == Where::kInside ? 1 : 2;
        const ModNotation n = notateModification(name, true, residue, position, 3);
        const std::string at = name + " on " + letter + " at " + std::to_string(position);
        if (composition.empty()) {
          EXPECT_TRUE(n.mark) << at;
          EXPECT_EQ(n.unimod, nullptr) << at;
          continue;
        }
        if (n.unimod) {
          ++named;
          const auto e = unimod.find(std::string(n.unimod->title));
          ASSERT_NE(e, unimod.end()) << at << ": " << n.unimod->title;
          EXPECT_EQ(e->second.accession, n.unimod->accession) << at;
          EXPECT_TRUE(sameComposition(ctx, formula, e->second)) << at << ": " << n.unimod->title;
          EXPECT_TRUE(std::any_of(e->second.specificities.begin(), e->second.specificities.end(),
                                  [&](const auto& s) { return admits(s, residue, where, n.place); }))
              << at << ": " << n.unimod->title << " does not list it";
          continue;
        }
        // Written as the composition: Unimod has no fitting entry of that composition. Only the
        // full list can tell (its amino-acid substitutions name another residue and are not
        // taken).
        if (!full) continue;
        const auto same = by_composition.find(composition);
        if (same == by_composition.end()) continue;
        for (const std::string* title : same->second) {
          for (const auto& s : unimod.at(*title).specificities)
            for (const ModPlace place : {ModPlace::kResidue, ModPlace::kNTerm, ModPlace::kCTerm})
              if (admits(s, residue, where, place))
                ADD_FAILURE() << at << " is written as its composition, but Unimod's " << *title << " fits";
        }
      }
    }
  }
  EXPECT_GT(named, 1000u);
}

TEST(UnimodNames, ChosenNamesAndUserRows) {
  struct Case {
    const char* name;
    bool builtin;
    char residue;
    int position, length;
    const char* title;  // "" for the composition
    ModPlace place;
  };
  const Case cases[] = {
      {"Deamidation", true, 'Q', 3, 8, "Deamidated", ModPlace::kResidue},
      {"Deamidation", true, 'N', 0, 8, "Deamidated", ModPlace::kResidue},
      {"Pyro-glu", true, 'Q', 0, 8, "Gln->pyro-Glu", ModPlace::kResidue},
      {"Pyro_glu", true, 'E', 0, 8, "Glu->pyro-Glu", ModPlace::kResidue},
      // The table's Pyro_glu (H-2O-1) on Q is no Unimod modification of Q.
      {"Pyro_glu", true, 'Q', 0, 8, "", ModPlace::kResidue},
      {"Pyro_glu", true, 'E', 4, 8, "", ModPlace::kResidue},
      {"CAM", true, 'C', 4, 8, "Carbamidomethyl", ModPlace::kResidue},
      {"Oxidation", true, 'M', 4, 8, "Oxidation", ModPlace::kResidue},
      {"Acetyl", true, 'A', 0, 8, "Acetyl", ModPlace::kNTerm},
      {"Acetyl", true, 'K', 0, 8, "Acetyl", ModPlace::kResidue},
      {"Acetyl", true, 'A', 3, 8, "", ModPlace::kResidue},
      {"Amide", true, 'G', 7, 8, "Amidated", ModPlace::kCTerm},
      {"Carbamyl", true, 'A', 0, 8, "Carbamyl", ModPlace::kNTerm},
      {"TMT", true, 'K', 7, 8, "TMT6plex", ModPlace::kResidue},
      {"iTRAQ", true, 'A', 0, 8, "iTRAQ4plex", ModPlace::kNTerm},
      // A row of mod_added.txt, whatever its name.
      {"Oxidation", false, 'M', 4, 8, "", ModPlace::kResidue},
      {"Gln->pyro-Glu", false, 'Q', 0, 8, "", ModPlace::kResidue},
      {"No such row", true, 'M', 4, 8, "", ModPlace::kResidue},
  };
  for (const Case& c : cases) {
    const ModNotation n = notateModification(c.name, c.builtin, c.residue, c.position, c.length);
    const std::string at = std::string(c.name) + " on " + c.residue + " at " + std::to_string(c.position);
    EXPECT_EQ(n.unimod ? std::string(n.unimod->title) : "", c.title) << at;
    if (n.unimod) {
      EXPECT_EQ(n.place, c.place) << at;
    }
  }
}

}  // namespace
}  // namespace velmora
