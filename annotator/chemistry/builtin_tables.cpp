/*
 * Supplies the fixed chemistry of a run. setConstants writes masses and limits into the settings;
 * fillBuiltinTables enters the dictionaries as formula text keyed by name or label. The formulas
 * stay text here: buildChemistry later parses the residues, modifications, losses and side chains
 * against the symbol registry. loadDictionaries calls fillBuiltinTables before it reads the user's
 * modifications, so a built-in name is already taken when a user's row of the same name arrives.
 */
#include "chemistry/builtin_tables.h"

#include <initializer_list>
#include <utility>

#include "chemistry/loaded_tables.h"
#include "core/run_context.h"

namespace velmora {

namespace {
using Row = std::pair<const char*, const char*>;

// Does not overwrite: emplace leaves a key that is already there as it was, so of two rows with
// one key the first stands. The types are spelled out because a braced list gives a template
// nothing to deduce from.
void fill(std::map<std::string, std::string>& table, std::initializer_list<Row> rows) {
  for (const auto& [key, value] : rows) table.emplace(key, value);
}
void fill(std::map<std::string, double>& table,
          std::initializer_list<std::pair<const char*, double>> rows) {
  for (const auto& [key, value] : rows) table.emplace(key, value);
}

// Change of composition that each modification makes to its residue.
constexpr Row kModifications[] = {
    {"CAM", "C2H3NO"}, {"Sodiated", "NaH-1"}, {"Sulfo", "O3S"}, {"Methylation", "CH2"},
    {"di-Methylation", "C2H4"}, {"tri-Methylation", "C3H6"}, {"Pyro-cmC", "C2O"},
    {"Acetyl", "C2H2O"}, {"Acetylmuramyl", "C11H17NO7"}, {"Acm", "C3H5NO"},
    {"Adamantaneacetyl", "C12H16O"}, {"Adamantanecarbonyl", "C11H14O"}, {"Alcohol", "H2O-1"},
    {"Aldehyde", "O-1"}, {"allo", ""}, {"Amide", "HNO-1"}, {"2-Aminoethyl", "C2H5N"},
    {"Aminobenzoyl", "C7H5NO"}, {"Aminophenylacetyl", "C8H7NO"}, {"Arg2Orn", "H-2C-1N-2"},
    {"Aza", "NC-1H-1"}, {"Benzoyl", "C7H4O"}, {"Benzyl", "C7H6"}, {"Benzyloxycarbonyl", "C8H6O2"},
    {"beta", ""}, {"Bhg", "C15H12"}, {"Biotin", "C10H14N2O2S"},
    {"Biotinyl-e-aminocaproyl", "C16H24N3O3S"}, {"t-Boc", "C5H8O2"}, {"O-tBu", "C4H8"},
    {"Carbamidomethyl", "C2H3NO"}, {"Carbamyl", "CHNO"}, {"Carboxykynurenin", "O3"},
    {"Carboxymethyl", "C2H2O2"}, {"pCl", "ClH-1"}, {"34Cl2", "Cl2H-2"},
    {"CF3coumarylamide", "C10H4NOF3"}, {"Citrullination", "H-1N-1O"}, {"ClMe_ketone", "CHClO-1"},
    {"Cyclo", "H-1"}, {"Cyclopentamethylene", "C5H8"}, {"Cysteic_acid", "O3"}, {"Cystine", "H-1"},
    {"Cystine1", "H-1"}, {"Cystine2", "H-1"}, {"Cystine3", "H-1"},
    // second column
    {"Cystine4", "H-1"}, {"Cystine5", "H-1"}, {"Cystine6", "H-1"}, {"Cystine7", "H-1"},
    {"Cystine8", "H-1"}, {"Cystine9", "H-1"}, {"Dansyl", "C12H11NO2S"},
    {"Deamidation", "H-1N-1O"}, {"Deamino", "N-1H-1"}, {"Deamination", "H-3N-1"},
    {"Decanoyl", "C10H18O"}, {"Dehydro", "H-2O-1"}, {"Dehydroxy", "O-1H-1"},
    {"NN-Diacetyl", "C4H4O2"}, {"3_3_Dimethyl", "C2H4"}, {"Dinitrophenyl", "C6H2N2O4"},
    {"Dioxidation", "O2"}, {"Dip", "C13H10"},
    {"Ditrifluoromethylbenzoyloxymethyl_ketone", "C10H4OF6"}, {"DLstereo", ""}, {"Dstereo", ""},
    {"epsilon", ""}, {"Et-ester", "C2H4"}, {"N-Ethyl", "C2H4"}, {"O-Ethyl", "C2H4"},
    {"N-Ethylamide", "C2H5NO-1"}, {"FMe_ketone", "CHFO-1"}, {"Formyl", "CO"},
    {"Furoyl", "C5H2O2"}, {"gamma", ""}, {"Glu2Asu", "C3H6"}, {"heme", "C34H32N4O4Fe"},
    {"Homopiperidinylcarbonyl", "C7H11NO"}, {"Hydroxy", "O"}, {"Indanyl", "C9H8"},
    {"pI", "IH-1"}, {"N6-iPr", "C3H6"}, {"Isovaleryl", "C5H8O"}, {"Kynurenin", "C-1O"},
    {"Lactam_bridge_H", "H-1"}, {"Lactam_bridge_OH", "O-1H-1"}, {"2-Malonyl", "C3H2O4"},
    {"Me_ester", "CH2"}, {"Me-ester", "CH2"}, {"MeOSuc", "C5H6O3"}, {"3-Methyl", "CH2"},
    // third column
    {"N-Methyl", "CH2"}, {"O-Methyl", "CH2"}, {"Methylcoumarylacetyl", "C12H8O3"},
    {"Methylcoumarylamide", "C10H7NO"}, {"Methylsulfonyl", "CH2SO2"}, {"Myristoyl", "C14H26O"},
    {"Naphthyl", "C10H6"}, {"Nicotinoyl", "C6H3NO"}, {"N6-Nicotinoyl", "C6H3NO"},
    {"Nitro", "NO2H-1"}, {"Nitroanilide", "C6H4N2O"}, {"Nitrobenzylamide", "C7H6N2O"},
    {"Nor", ""}, {"Octanoyl", "C8H14O"}, {"Oic", "C6H8"}, {"Oxidation", "O"},
    {"Palmitoyl", "C16H30O"}, {"Phospho", "HO3P"}, {"Pyridoxal-phos", "C8H8NO5P"},
    {"Pyridyl", "C5H3N"}, {"S-pyridylethyl", "C7H7N"}, {"Pyro-carbamidomethyl", "C2O"},
    {"Pyro-glu", "H-3N-1"}, {"Pyro_glu", "H-2O-1"}, {"SideDehydroxy", "O-1H-1"},
    {"Statine", "C5H10"}, {"Succinyl", "C4H4O3"}, {"Sulfation", "O3S"}, {"Thienyl", "C4H2S"},
    {"Tic", "C7H4"}, {"Tosyl", "C7H6O2S"}, {"iTRAQ", "Zz"}, {"TMT", "Zy"}, {"Hex", "C6H10O5"},
    {"H", "C6H10O5"}, {"G", "C8H13NO5"}, {"F", "C6H10O4"}, {"S", "C11H17NO8"},
    {"Sg", "C11H17NO9"}, {"P", "C5H8O4"}, {"Na", "H-1Na"}, {"So", "SO3"}, {"Po", "HO3P"},
    {"water-loss", "H-2O-1"}, {"ammonia-loss", "H-3N-1"},
    // PSI-MS (Unimod) names that search engines and public libraries write, with Unimod's
    // compositions; TMT6plex and iTRAQ4plex are the label groups of TMT and iTRAQ.
    {"Gln->pyro-Glu", "H-3N-1"}, {"Glu->pyro-Glu", "H-2O-1"}, {"Deamidated", "H-1N-1O"},
    {"Methyl", "CH2"}, {"Dimethyl", "C2H4"}, {"Trimethyl", "C3H6"}, {"GlyGly", "C4H6N2O2"},
    {"Amidated", "HNO-1"}, {"Cation:Na", "H-1Na"}, {"Propionamide", "C3H5NO"},
    {"TMT6plex", "Zy"}, {"iTRAQ4plex", "Zz"},
};

// Immonium and side-chain fragments (singly charged ions), by residue and variant.
struct SideChainRow {
  // A residue letter, or a longer name for a modified residue: buildChemistry passes over "CAM"
  // and "MO" in its one-letter loop and looks them up by name.
  const char* key;
  std::initializer_list<Row> variants;
};
// The lists refer to rows held outside them, which stay valid because this table lives as long as
// the program. A symbol may occur more than once in a text and its counts add up: "CH2CHCHNH2" is
// C3, H6, N.
const SideChainRow kSideChains[] = {
    {"A", {{"A", "C2NH6"}}},
    {"C", {{"A", "C2NSH6"}}},
    {"CAM", {{"CAM", "C4H9N2OS"}}},
    {"D", {{"A", "C3NO2H6"}, {"B", "C3NOH4"}}},
    {"E", {{"A", "C4NO2H8"}}},
    {"F", {{"A", "C8NH10"}, {"B", "C7H7"}}},
    {"G", {{"A", "CNH4"}}},
    {"H", {{"A", "C5N3H8"}, {"B", "C4N2H6"}, {"C", "C6N2OH5"}, {"D", "C6N2OH7"},
           {"E", "C6N3OH8"}, {"F", "C6H10N3O2"}}},
    {"I", {{"A", "C5NH12"}, {"B", "C2NH6"}, {"C", "C4NH10"}}},
    {"K", {{"A", "C5N2H13"}, {"B", "C6NOH10"}, {"C", "C5NH10"}, {"D", "C6N2OH13"},
           {"E", "CH2CHCHNH2"}, {"F", "C6H15N4O2"}}},
    {"L", {{"A", "C5NH12"}, {"B", "C2NH6"}, {"C", "C4NH10"}}},
    {"M", {{"A", "C4NSH10"}, {"B", "C2H5S"}}},
    {"MO", {{"C", "C4NOSH10"}}},
    {"N", {{"A", "C3N2OH7"}, {"B", "C3NOH4"}}},
    {"P", {{"A", "C4NH8"}}},
    {"Q", {{"A", "C4N2OH9"}, {"B", "C3NH6"}, {"C", "C4NOH6"}, {"D", "C5N2O2H9"}}},
    {"R", {{"A", "C5N4H13"}, {"B", "C2N2H7"}, {"C", "C4NH8"}, {"D", "C3N2H9"},
           {"E", "C4N2H11"}, {"F", "C4H10N3"}, {"G", "C5N3H10"}, {"H", "N2H4CNH2"},
           {"I", "C5H10NO2"}, {"J", "C6H15N4O2"}}},
    {"S", {{"A", "C2NOH6"}}},
    {"T", {{"A", "C3NOH8"}, {"B", "C4N2O2H11"}}},
    {"V", {{"A", "C4NH10"}, {"B", "C3H5"}, {"C", "C4H7"}, {"D", "C4OH5"}}},
    {"W", {{"A", "C10N2H11"}, {"B", "C6H5"}, {"C", "C8NH7"}, {"D", "C9NH8"},
           {"E", "C9NH10"}, {"F", "C11NOH8"}, {"H", "C10NH8"}}},
    {"Y", {{"A", "C8NOH10"}, {"B", "C7H7"}, {"C", "C7H7O"}}},
};
}  // namespace

// These numbers are not taken from element_mw.txt, so a change in that table does not reach them.
void setConstants(RunSettings& ctx) {
  ctx.tolerance.ppm_scale = 1000000;
  ctx.isotope_ratio_limit = 10.0;
  // Derived from two values below and to be changed with them: 1.007825 - 27.994915 = -26.98709.
  // In the same way water_ammonia_mass is 18.010565 + 17.026549 = 35.037114.
  ctx.minus_co_plus_h = -26.98709;
  ctx.water_mass = 18.010565;
  ctx.ammonia_mass = 17.026549;
  ctx.water_ammonia_mass = 35.037114;
  ctx.hydrogen_mass = 1.007825;
  ctx.co_mass = 27.994915;
  ctx.electron_mass = 0.00055;
}

void fillBuiltinTables(LoadedTables& ctx) {
  // The formulas are those of residues inside a chain, one water short of the free amino acid: "G"
  // is C2H3NO, where free glycine is C2H5NO2.
  fill(ctx.residue_formulas,
       {{"A", "C3NOH5"}, {"C", "C3NOSH5"}, {"D", "C4NO3H5"}, {"E", "C5NO3H7"}, {"F", "C9NOH9"},
        {"G", "C2NOH3"}, {"H", "C6N3OH7"}, {"I", "C6NOH11"}, {"K", "C6N2OH12"}, {"L", "C6NOH11"},
        {"M", "C5NOSH9"}, {"N", "C4N2O2H6"}, {"P", "C5NOH7"}, {"Q", "C5N2O2H8"}, {"R", "C6N4OH12"},
        {"S", "C3NO2H5"}, {"T", "C4NO2H7"}, {"V", "C5NOH9"}, {"W", "C11N2OH10"}, {"Y", "C9NO2H9"}});
  // Names are told apart by their exact text, so similar spellings are separate entries:
  // "Pyro-glu" takes off NH3, "Pyro_glu" H2O. An empty formula, as for "Nor", registers a name
  // that leaves the composition unchanged.
  for (const auto& [name, formula] : kModifications) ctx.mod_formulas.emplace(name, formula);

  // These nine codes stand in kModifications too, with the same formulas; a change made in one
  // table alone would let the two disagree.
  fill(ctx.glycan_unit_formulas,
       {{"H", "C6H10O5"}, {"G", "C8H13NO5"}, {"F", "C6H10O4"}, {"S", "C11H17NO8"},
        {"Sg", "C11H17NO9"}, {"P", "C5H8O4"}, {"Na", "H-1Na"}, {"So", "SO3"}, {"Po", "HO3P"}});
  // Codes are numbered from 1, since the count goes up before it is used: "G" gets 1, "H" 2 and
  // "Po" 9. Clearing first makes the numbering start at 1 again if the tables are filled twice.
  ctx.glycan_codes.clear();
  ctx.glycan_code_count = 0;
  for (const char* code : {"G", "H", "F", "S", "Sg", "P", "Na", "So", "Po"})
    ctx.glycan_codes[++ctx.glycan_code_count] = code;

  // The patterns are written like pieces of a record's modification text:
  // "2/7,M,Oxidation/8,C,CAM" holds both ",M,Oxidation" and ",C,CAM". Those of "CAM",
  // "Carbamidomethyl" and "MO" name the residue, the others leave it open.
  fill(ctx.tracked_mod_patterns,
       {{"CAM", ",C,CAM"}, {"Carbamidomethyl", ",C,Carbamidomethyl"}, {"Hex", ",Hex"},
        {"iTRAQ", ",iTRAQ"}, {"MO", ",M,Oxidation"}, {"Phospho", ",Phospho"}, {"Sulfo", ",Sulfo"},
        {"TMT", ",TMT"}});

  // A loss has negative counts, so adding it to a parent's composition takes the atoms off.
  fill(ctx.single_loss_labels, {{"H-2O-1", "-H2O"}, {"N-1H-3", "-NH3"}});
  // Repeated symbols add up: "COH-2O-1" gives C +1, H -2 and O 1 - 1 = 0, a net gain of about
  // 9.984 in mass.
  fill(ctx.double_loss_labels, {{"COH-2O-1", "-H2O+CO"}, {"H-2O-1H-2O-1", "-2H2O"},
                                {"H-2O-1N-1H-3", "-H2O-NH3"}, {"N-1H-3N-1H-3", "-2NH3"}});
  // Labels here have no leading "-", unlike those above; buildChemistry puts "-" or "-2" before
  // them to work out their flags. A new key also needs a look at ruleOf, where an unlisted key
  // falls to kOnce.
  auto& by_key = ctx.loss_labels_by_key;
  by_key["CAM"].emplace("N-1H-2C-1O-1C-1H-2S-1H-1", "NH2-CO-CH2SH");
  fill(by_key["Hex"], {{"C-1H-8O-4", "3H2O-HCHO"}, {"C-6H-10O-5", "C6H10O5"}, {"H-6O-3", "3H2O"},
                       {"H-8O-4", "4H2O"}});
  by_key["iTRAQ"].emplace("Zz-1", "iTRAQ");
  by_key["MO"].emplace("C-1H-3S-1O-1H-1", "CH3SOH");
  by_key["Phospho"].emplace("H-3P-1O-4", "H3PO4");
  by_key["Sulfo"].emplace("S-1O-3", "SO3");
  by_key["TMT"].emplace("Zy-1", "TMT");

  for (const auto& row : kSideChains) fill(ctx.side_chain_formulas[row.key], row.variants);

  // Reporters are entered as numbers, not formulas, so they do not follow the element table
  // either.
  fill(ctx.itraq_reporters,
       {{"114", 114.11068}, {"115", 115.107715}, {"116", 116.111069}, {"117", 117.114424}});
  fill(ctx.itraq_reporters_h, {{"iTRAQ+H", 145.109338}, {"iTRAQ+H+i", 146.115615}});
  fill(ctx.tmt_reporters,
       {{"126", 126.12773}, {"127C", 127.13108}, {"127N", 127.12476}, {"128C", 128.13443},
        {"128N", 128.12811}, {"129C", 129.13779}, {"129N", 129.13147}, {"130C", 130.14114},
        {"130N", 130.13482}, {"131", 131.13818}});
  fill(ctx.tmt_reporters_h, {{"TMT+H", 230.170207}, {"TMT+H+i", 231.176484}});

  // The value is the key's formula with every count negated, and the two have to agree: "CH6O3"
  // goes with "C-1H-6O-3".
  fill(ctx.oxonium_formulas,
       {{"C2H4O2", "C-2H-4O-2"}, {"C2H6O3", "C-2H-6O-3"}, {"CH6O3", "C-1H-6O-3"}});
  fill(ctx.oxonium_formulas_2, {{"C2H9NO3", "C-2H-9N-1O-3"}});
  for (const char* f : {"C11H5NO", "C7H5O2", "C8H7O3", "C9H10NO4", "C9H11O6", "C9H7O4"})
    ctx.glyco_formula_set[f] = 1;
  // The number after Y is the count of units in the key: "G2H3" has 2 + 3 = 5 units, hence "Y5".
  fill(ctx.y_ion_labels, {{"G", "Y1"}, {"G2", "Y2"}, {"G2H", "Y3"}, {"G2H2", "Y4"},
                          {"G2H3", "Y5"}, {"G2H4", "Y6"}, {"G2H5", "Y7"}, {"G2H6", "Y8"},
                          {"G2H7", "Y9"}});
}

}  // namespace velmora
