/*
 * Checks how a row's assigned modifications are turned into positioned name groups. Each test
 * loads the name tables into a fresh job, and translate() flattens the three result lists into
 * strings, so that one comparison covers what was named, what stayed unknown and what did not fit
 * the peptide. An entry that lands in the wrong list therefore fails twice, once where it is
 * missing and once where it appears.
 */
#include <gtest/gtest.h>

#include "assigned_modifications.h"
#include "name_tables.h"

namespace trascon {
namespace {

// Groups, unknown modifications ("residue mass", or the entry when it does not read) and
// entries off their residue, each joined by blanks.
struct Translated {
  std::string groups, unknown, off_residue;
  bool operator==(const Translated&) const = default;
};

// GoogleTest finds this by its name and argument type and prints the three parts when a comparison
// fails.
void PrintTo(const Translated& t, std::ostream* os) {
  *os << "{" << t.groups << " | " << t.unknown << " | " << t.off_residue << "}";
}

Translated translate(const ConverterJob& job, const std::string& peptide, const std::string& assigned,
                     const std::vector<double>& glycan_masses = {}) {
  const AssignedMods mods = translateAssignedMods(job, peptide, assigned, glycan_masses);
  Translated t;
  auto join = [](std::string& to, const std::string& part) { to += (to.empty() ? "" : " ") + part; };
  for (const std::string& g : mods.groups) join(t.groups, g);
  // An empty residue marks an entry that could not be read, and its original text is shown
  // instead.
  for (const UnknownModification& u : mods.unknown)
    join(t.unknown, u.residue.empty() ? u.example : u.residue + " " + u.mass);
  for (const std::string& e : mods.off_residue) join(t.off_residue, e);
  return t;
}

// Entries count residues from one and groups from zero, so 4S becomes (3,S,...). The N-terminus is
// given position 0 and the C-terminus the last residue, 7 in the eight residues of PEPTIDEK.
TEST(TrasconAssignedMods, EntriesAreTranslatedByMassAndResidue) {
  ConverterJob job;
  loadNameTables(job);
  struct Case {
    const char* peptide;
    const char* assigned;
    Translated expected;
  } cases[] = {
      {"PEPTCK", "N-term(42.0106)", {"(0,P,Acetyl)", "", ""}},
      {"PEPTIDEK", "C-term(-0.9840)", {"(7,K,Amidated)", "", ""}},
      {"QPEPK", "N-term(-17.0265)", {"(0,Q,Gln->pyro-Glu)", "", ""}},
      {"QPEPK", "1Q(-17.0265)", {"(0,Q,Gln->pyro-Glu)", "", ""}},
      {"PQEPK", "2Q(-17.0265)", {"", "Q -17.0265", ""}},      // cyclises only at the N-terminus
      {"KPEPK", "N-term(-17.0265)", {"", "N-term -17.0265", ""}},  // and only a Q
      {"PEPSK", "4S(79.9663), 4S(79.9568)", {"(3,S,Phospho) (3,S,Sulfo)", "", ""}},
      {"PEPWK", "4W(15.9949)", {"(3,W,Oxidation)", "", ""}},
      {"PEPK", "4K(42.0106),4K(42.0470),4K(42.0290)", {"(3,K,Acetyl) (3,K,Trimethyl)", "K 42.0290", ""}},
      {"PEPK", "4K(14.0162),4K(14.0172)", {"(3,K,Methyl)", "K 14.0172", ""}},  // within 0.001 Da only
      {"TLSDYK", "N-term(229.1629), 6K(229.1629)", {"(0,T,TMT6plex) (5,K,TMT6plex)", "", ""}},
      {"PEPK", "5C(57.0215), 3K(42.0106), 9K(42.0106)", {"", "", "5C(57.0215) 3K(42.0106) 9K(42.0106)"}},
      {"", "N-term(42.0106)", {"", "", "N-term(42.0106)"}},
      {"PEPK", "K(42.0106),4K(abc),4K42.0106,4k(1.0)", {"", "K(42.0106) 4K(abc) 4K42.0106 4k(1.0)", ""}},
      {"PEPK", ", ,", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(translate(job, c.peptide, c.assigned), c.expected) << c.assigned;
}

// The glycan's mass on N appears in none of the three lists. Without a glycan mass the same entry
// is unknown, and another mass on that N, 0.9840, is still named.
TEST(TrasconAssignedMods, MassOnTheGlycosylatedNIsTheGlycanGroup) {
  ConverterJob job;
  loadNameTables(job);
  EXPECT_EQ(translate(job, "PEPNGTK", "4N(203.0794)", {203.079373}), (Translated{"", "", ""}));
  EXPECT_EQ(translate(job, "PEPNGTK", "4N(203.0794)"), (Translated{"", "N 203.0794", ""}));
  EXPECT_EQ(translate(job, "PEPNGTK", "4N(0.9840)", {203.079373}), (Translated{"(3,N,Deamidated)", "", ""}));
}

TEST(TrasconAssignedMods, UserRowsComeBeforeTheBuiltInTable) {
  ConverterJob job;
  loadNameTables(job);
  // The second row holds for the N-terminus alone. So 42.0106 becomes Ac there, while on 5K it
  // falls through to the built-in Acetyl.
  job.user_mass_mods = {{125.8966, "HY", ModSite::Residue, "Iodo"}, {42.0106, "", ModSite::NTerm, "Ac"}};
  EXPECT_EQ(translate(job, "PEYHK", "3Y(125.8966), 4H(125.8966), N-term(42.0106), 5K(42.0106)"),
            (Translated{"(2,Y,Iodo) (3,H,Iodo) (0,P,Ac) (4,K,Acetyl)", "", ""}));
}

}  // namespace
}  // namespace trascon
