/*
 * Turns the name of a built-in modification, with the residue and position it stands at, into a
 * Unimod entry and the place to write it. The name is found in kRows by binary search, then the
 * titles of its row are tried in order against kEntries until the sites of one fit the position.
 * Both tables are constant and checked at compile time, so lookups need no set-up and the pointers
 * returned stay valid for the whole run. A name without a row, or a row without a fitting entry,
 * gives a null entry.
 */
#include "chemistry/unimod_names.h"

#include <algorithm>
#include <iterator>

namespace velmora {

namespace {

// Unimod entries (title, record id, delta composition, specificities) as Unimod's unimod.xml
// gives them. Sites: a residue letter anywhere, "^" the N-terminus whatever its residue, "$"
// the C-terminus, "Q^" (and "N$") the residue only at that terminus; protein termini count as
// peptide termini, since a library record cannot tell them apart.
constexpr UnimodEntry kEntries[] = {
    {"Acetyl", 1, "H2C2O", "T ^ S C K Y H R"},
    {"Amidated", 2, "HNO-1", "$"},
    {"Ammonia-loss", 385, "H-3N-1", "C^ S^ T^ N"},
    {"Arg->Orn", 372, "H-2C-1N-2", "R"},
    {"Benzoyl", 136, "H4C7O", "^ K"},
    {"Biotin", 3, "H14C10N2O2S", "^ K"},
    {"Carbamidomethyl", 4, "H3C2NO", "Y T S E D H ^ K C U M"},
    {"Carbamyl", 5, "HCNO", "Y T S M C R ^ K"},
    {"Carboxymethyl", 6, "H2C2O2", "^ K C W U"},
    {"Cation:Na", 30, "H-1Na", "D $ E"},
    {"Chlorination", 936, "H-1Cl", "W Y"},
    {"DNCB_hapten", 1331, "H2C6N2O4", "Y H K C"},
    {"Dansyl", 139, "H11C12NO2S", "^ K"},
    {"Deamidated", 7, "H-1N-1O", "Q R N F^"},
    {"Decanoyl", 449, "H18C10O", "T S"},
    {"Dehydrated", 23, "H-2O-1", "D Y T S N$ Q$ C^"},
    {"Dehydro", 374, "H-1", "C"},
    {"Delta:H(4)C(2)", 255, "H4C2", "K H ^"},
    {"Deoxy", 447, "O-1", "T D S"},
    {"Dicarbamidomethyl", 1290, "H6C4N2O2", "K H C R ^"},
    {"Diethyl", 518, "H8C4", "^ K"},
    {"Dimethyl", 36, "H4C2", "^ P^ N K R"},
    {"Dioxidation", 425, "O2", "U C W Y F M K R P E I L V"},
    {"Ethanolamine", 734, "H5C2N", "D $ E C"},
    {"Ethyl", 280, "H4C2", "$ ^ E K D"},
    {"Formyl", 122, "CO", "^ T K S"},
    {"G-H1", 860, "C2O", "R"},
    {"GG", 121, "H6C4N2O2", "C T S K ^"},
    {"Gln->pyro-Glu", 28, "H-3N-1", "Q^"},
    {"Glu->pyro-Glu", 27, "H-2O-1", "E^"},
    {"Gluratylation", 1848, "H6C5O3", "K"},
    {"Heme", 390, "H32C34N4O4Fe", "H C"},
    {"Hex", 41, "H10C6O5", "C W T S ^ N R K Y"},
    {"HexNAc", 43, "H13C8NO5", "C T S N"},
    {"ICPL", 365, "H3C6NO", "^ K"},
    {"ISD_z+2_ion", 991, "H-1N-1", "^"},
    {"Iodo", 129, "H-1I", "H Y"},
    {"Iodoacetanilide", 1397, "H7C8NO", "K C ^"},
    {"Methyl", 34, "H2C", "E D $ ^ L I R Q N K H C S T"},
    {"Methylmalonylation", 914, "H4C4O3", "S"},
    {"MurNAc", 1400, "H17C11NO7", "A"},
    {"Myristoyl", 45, "H26C14O", "C K G^"},
    {"NIC", 697, "H3C6NO", "^ K"},
    {"NeuAc", 1303, "H17C11NO8", "T S N"},
    {"NeuGc", 1304, "H17C11NO9", "T S N"},
    {"Nitro", 354, "H-1NO2", "Y W F"},
    {"Octanoyl", 426, "H14C8O", "T S C"},
    {"Oxidation", 35, "O", "T E S Q L I U G$ W C H V R M Y F P N K D"},
    {"Palmitoyl", 47, "H30C16O", "T S K C ^"},
    {"Pentose", 1425, "H8C5O4", "T S"},
    {"Phenylisocyanate", 411, "H5C7NO", "^"},
    {"Phospho", 21, "HO3P", "E R K H C D Y T S"},
    {"Piperidine", 520, "H8C5", "^ K"},
    {"Propionamide", 24, "H5C3NO", "C K ^"},
    {"Propyl", 1305, "H6C3", "D K ^ E $"},
    {"PyMIC", 501, "H6C7N2O", "^"},
    {"PyridoxalPhosphate", 46, "H8C8NO5P", "K"},
    {"Pyridylacetyl", 25, "H5C7NO", "^ K"},
    {"Pyridylethyl", 31, "H7C7N", "C"},
    {"Pyro-carbamidomethyl", 26, "C2O", "C^"},
    {"Ser->LacticAcid", 403, "H-1N-1", "S^"},
    {"Succinyl", 64, "H4C4O3", "^ K"},
    {"Sulfo", 40, "O3S", "S T Y C"},
    {"TMT6plex", 737, "H20C8[13C4]N[15N1]O2", "T S H ^ K"},
    {"Trimethyl", 37, "H6C3", "A^ R K"},
    {"Trioxidation", 345, "O3", "Y W C F"},
    {"Trp->Kynurenin", 351, "C-1O", "W"},
    {"Xlink:BS2G[114]", 1907, "H6C5O3", "^ K"},
    {"dHex", 295, "H10C6O4", "N T S"},
    {"dichlorination", 937, "H-2Cl2", "C Y"},
    {"ethylamino", 926, "H5C2NO-1", "S T"},
    {"iTRAQ4plex", 214, "H12C4[13C3]N[15N1]O", "C T ^ S H Y K"},
};

// The built-in modifications with the Unimod entries of the same composition, the first one
// whose sites hold the residue written. Names absent here, and rows whose residue no entry
// lists, are written as their composition. Amino-acid substitutions of Unimod are left out:
// they would name another residue than the record's.
struct BuiltinRow {
  // The search key, compared byte by byte, so case counts: "Dehydro" and "dehydro" would be two
  // names.
  std::string_view name;
  std::string_view titles;  // "|"-separated, in order of preference
};
// Byte order puts '-' before capitals, capitals before '_' and '_' before small letters, hence
// "Me-ester", "MeOSuc", "Me_ester", "Methyl". A new row must go to its place in that order, or the
// build stops at the static_assert below.
constexpr BuiltinRow kRows[] = {
    {"2-Aminoethyl", "Ethanolamine"},
    {"3-Methyl", "Methyl"},
    {"34Cl2", "dichlorination"},
    {"3_3_Dimethyl", "Dimethyl|Ethyl|Delta:H(4)C(2)"},
    {"Acetyl", "Acetyl"},
    {"Acetylmuramyl", "MurNAc"},
    {"Acm", "Propionamide"},
    {"Aldehyde", "Deoxy"},
    {"Amidated", "Amidated"},
    {"Amide", "Amidated"},
    {"Aminobenzoyl", "Pyridylacetyl|Phenylisocyanate"},
    {"Aminophenylacetyl", "Iodoacetanilide"},
    {"Arg2Orn", "Arg->Orn"},
    {"Benzoyl", "Benzoyl"},
    {"Biotin", "Biotin"},
    {"CAM", "Carbamidomethyl"},
    {"Carbamidomethyl", "Carbamidomethyl"},
    {"Carbamyl", "Carbamyl"},
    {"Carboxykynurenin", "Trioxidation"},
    {"Carboxymethyl", "Carboxymethyl"},
    {"Cation:Na", "Cation:Na"},
    {"Citrullination", "Deamidated"},
    {"Cyclo", "Dehydro"},
    {"Cyclopentamethylene", "Piperidine"},
    {"Cysteic_acid", "Trioxidation"},
    {"Cystine", "Dehydro"},
    {"Cystine1", "Dehydro"},
    {"Cystine2", "Dehydro"},
    {"Cystine3", "Dehydro"},
    {"Cystine4", "Dehydro"},
    {"Cystine5", "Dehydro"},
    {"Cystine6", "Dehydro"},
    {"Cystine7", "Dehydro"},
    {"Cystine8", "Dehydro"},
    {"Cystine9", "Dehydro"},
    {"Dansyl", "Dansyl"},
    {"Deamidated", "Deamidated"},
    {"Deamidation", "Deamidated"},
    {"Deamination", "Ammonia-loss|Gln->pyro-Glu"},
    {"Deamino", "Ser->LacticAcid|ISD_z+2_ion"},
    {"Decanoyl", "Decanoyl"},
    {"Dehydro", "Dehydrated|Glu->pyro-Glu"},
    {"Dimethyl", "Dimethyl|Ethyl|Delta:H(4)C(2)"},
    {"Dinitrophenyl", "DNCB_hapten"},
    {"Dioxidation", "Dioxidation"},
    {"Et-ester", "Ethyl|Dimethyl|Delta:H(4)C(2)"},
    {"F", "dHex"},
    {"Formyl", "Formyl"},
    {"G", "HexNAc"},
    {"Gln->pyro-Glu", "Gln->pyro-Glu|Ammonia-loss"},
    {"Glu->pyro-Glu", "Glu->pyro-Glu|Dehydrated"},
    {"Glu2Asu", "Propyl|Trimethyl"},
    {"GlyGly", "GG|Dicarbamidomethyl"},
    {"H", "Hex"},
    {"Hex", "Hex"},
    {"Hydroxy", "Oxidation"},
    {"Kynurenin", "Trp->Kynurenin"},
    {"Lactam_bridge_H", "Dehydro"},
    {"Me-ester", "Methyl"},
    {"MeOSuc", "Gluratylation|Xlink:BS2G[114]"},
    {"Me_ester", "Methyl"},
    {"Methyl", "Methyl"},
    {"Methylation", "Methyl"},
    {"Myristoyl", "Myristoyl"},
    {"N-Ethyl", "Ethyl|Dimethyl|Delta:H(4)C(2)"},
    {"N-Ethylamide", "ethylamino"},
    {"N-Methyl", "Methyl"},
    {"N6-Nicotinoyl", "NIC|ICPL"},
    {"N6-iPr", "Propyl|Trimethyl"},
    {"Na", "Cation:Na"},
    {"Nicotinoyl", "NIC|ICPL"},
    {"Nitro", "Nitro"},
    {"Nitrobenzylamide", "PyMIC"},
    {"O-Ethyl", "Ethyl|Dimethyl|Delta:H(4)C(2)"},
    {"O-Methyl", "Methyl"},
    {"O-tBu", "Diethyl"},
    {"Octanoyl", "Octanoyl"},
    {"Oxidation", "Oxidation"},
    {"P", "Pentose"},
    {"Palmitoyl", "Palmitoyl"},
    {"Phospho", "Phospho"},
    {"Po", "Phospho"},
    {"Propionamide", "Propionamide"},
    {"Pyridoxal-phos", "PyridoxalPhosphate"},
    {"Pyro-carbamidomethyl", "Pyro-carbamidomethyl|G-H1"},
    {"Pyro-cmC", "Pyro-carbamidomethyl|G-H1"},
    {"Pyro-glu", "Gln->pyro-Glu|Ammonia-loss"},
    {"Pyro_glu", "Glu->pyro-Glu|Dehydrated"},
    {"S", "NeuAc"},
    {"S-pyridylethyl", "Pyridylethyl"},
    {"Sg", "NeuGc"},
    {"So", "Sulfo"},
    {"Sodiated", "Cation:Na"},
    {"Succinyl", "Succinyl|Methylmalonylation"},
    {"Sulfation", "Sulfo"},
    {"Sulfo", "Sulfo"},
    {"TMT", "TMT6plex"},
    {"TMT6plex", "TMT6plex"},
    {"Trimethyl", "Trimethyl|Propyl"},
    {"ammonia-loss", "Ammonia-loss|Gln->pyro-Glu"},
    {"di-Methylation", "Dimethyl|Ethyl|Delta:H(4)C(2)"},
    {"heme", "Heme"},
    {"iTRAQ", "iTRAQ4plex"},
    {"iTRAQ4plex", "iTRAQ4plex"},
    {"pCl", "Chlorination"},
    {"pI", "Iodo"},
    {"tri-Methylation", "Trimethyl|Propyl"},
    {"water-loss", "Dehydrated|Glu->pyro-Glu"},
};

// Calls visit(term) for the terms of `text` between separators, in order, while it returns
// true; false when it stopped.
template <class Visit>
constexpr bool eachTerm(std::string_view text, char separator, Visit&& visit) {
  // An empty text has no terms and gives true. A separator at the very end adds no empty term
  // ("a|" visits only "a"), while a leading or doubled one does.
  while (!text.empty()) {
    // find gives npos when no separator is left; the minimum turns that into the length of the
    // last term.
    const size_t end = std::min(text.find(separator), text.size());
    if (!visit(text.substr(0, end))) return false;
    // For "GG|Dicarbamidomethyl" the first step removes 3 characters, the term and its separator.
    // After the last term there is no separator to skip, and removing more than the view holds
    // would be undefined, hence the minimum.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

// A linear scan that matches the whole title with its case. It is constexpr so that
// tablesWellFormed can call it during compilation.
constexpr const UnimodEntry* findEntry(std::string_view title) {
  for (const UnimodEntry& e : kEntries)
    if (e.title == title) return &e;
  return nullptr;
}

// The rows are searched by name, every title they prefer is an entry, and the sites of every
// entry are terms of one blank: checked when the table is compiled.
constexpr bool tablesWellFormed() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    // The strict comparison refuses equal names as well as misplaced ones; the binary search would
    // reach only the first of two equal rows.
    if (i > 0 && !(kRows[i - 1].name < kRows[i].name)) return false;
    if (!eachTerm(kRows[i].titles, '|', [](std::string_view title) { return findEntry(title) != nullptr; }))
      return false;
  }
  // The visitor catches empty terms from leading or doubled blanks, and the test of the last
  // character catches the trailing blank that eachTerm passes over. placeOn relies on this, as it
  // reads site[0] without a check.
  for (const UnimodEntry& e : kEntries)
    if (!eachTerm(e.sites, ' ', [](std::string_view site) { return !site.empty(); }) || e.sites.back() == ' ')
      return false;
  return true;
}
// This also lets notateModification use the result of findEntry for a row's title without testing
// it for null.
static_assert(tablesWellFormed(), "rows in byte order of their names, naming entries of well-formed sites");

// Built-in rows without composition: stereo and isomer marks.
constexpr std::string_view kMarks[] = {"DLstereo", "Dstereo", "allo", "beta", "epsilon", "gamma", "Nor"};

// The marks are not in byte order ("Nor" comes last), so they are searched one by one.
bool isBuiltinMark(std::string_view name) {
  return std::find(std::begin(kMarks), std::end(kMarks), name) != std::end(kMarks);
}

// Where an entry may stand on `residue` at 0-based `position` of `length`: on the residue, at a
// terminus, or nowhere (false).
bool placeOn(std::string_view sites, char residue, int position, int length, ModPlace& place) {
  // In a peptide of one residue both are true.
  const bool first = position == 0, last = position == length - 1;
  // The termini are only noted during the scan, because a residue listed later takes precedence.
  // With the sites "T ^ S C K Y H R" at position 0, S passes "^" and still ends as kResidue, while
  // G matches no letter and ends as kNTerm.
  bool n_term = false, c_term = false;
  // eachTerm gives false when the visitor stopped it, which happens only on a residue match, hence
  // the negation.
  const bool on_residue = !eachTerm(sites, ' ', [&](std::string_view site) {
    if (site == "^") {
      n_term = true;
    } else if (site == "$") {
      // A letter with a terminus, such as "Q^", counts as a match on the residue: the place is
      // then kResidue, not kNTerm.
      c_term = true;
    } else if (site[0] == residue && (site.size() == 1 || (site[1] == '^' && first) || (site[1] == '$' && last))) {
      return false;
    }
    return true;
  });
  // When nothing fits, `place` is left as it was, so the caller can try another entry with the
  // same variable. If both termini fit, as for "Methyl" on a peptide of the single residue G, the
  // N-terminus wins.
  if (on_residue) place = ModPlace::kResidue;
  else if (n_term && first) place = ModPlace::kNTerm;
  else if (c_term && last) place = ModPlace::kCTerm;
  else return false;
  return true;
}

}  // namespace

std::span<const UnimodEntry> unimodEntries() { return kEntries; }

const UnimodEntry* unimodEntry(std::string_view title) { return findEntry(title); }

ModNotation notateModification(std::string_view name, bool builtin, char residue, int position,
                               int length) {
  ModNotation out;
  // A user's row may share its name with a built-in one, so it must leave before any table is
  // consulted.
  if (!builtin) return out;
  // Set before the search because the marks have no row in kRows: "allo" returns below with a null
  // entry and this flag true.
  out.mark = isBuiltinMark(name);
  const auto row = std::lower_bound(std::begin(kRows), std::end(kRows), name,
                                    [](const BuiltinRow& r, std::string_view n) { return r.name < n; });
  // lower_bound gives the first row not less than the name, which may be the end or another name:
  // "Acetylx" lands on "Acm".
  if (row == std::end(kRows) || row->name != name) return out;
  // The first entry of the row's titles that stands where the modification does.
  eachTerm(row->titles, '|', [&](std::string_view title) {
    const UnimodEntry* entry = findEntry(title);
    // True moves on to the next title. "Succinyl" on S at position 3 of 10 fails the sites "^ K"
    // and goes on to "Methylmalonylation", which lists S. At position 0 the first title already
    // fits through "^" and gives kNTerm, so the order of titles outweighs a residue match in a
    // later one.
    if (!placeOn(entry->sites, residue, position, length, out.place)) return true;
    out.unimod = entry;
    return false;
  });
  // If no title fitted, the entry is still null and the place still its default, kResidue.
  return out;
}

}  // namespace velmora
