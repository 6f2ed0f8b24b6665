/*
 * Fills the job's lookup tables from search-engine spellings to the annotator's notation, and
 * builds the modification text of a record name. The tables must be loaded before any glycan group
 * is formatted, because formatting walks job.glycan_order and writes no unit code while that is
 * empty. Single groups are made first, then joined behind their number, as in
 * 2(0,N,G:G2H5)(3,C,CAM).
 */
#include "name_tables.h"

namespace trascon {

int loadNameTables(ConverterJob& job) {
  // pGlyco3 writes N-glycolylneuraminic acid as "G" in its header, older versions as "Sg".
  job.pglyco_glycan_codes = {{"N", "G"},   {"H", "H"},   {"F", "F"},   {"A", "S"},  {"P", "P"},
                             {"Sg", "Sg"}, {"G", "Sg"},  {"pH", "Po"}, {"sH", "So"}, {"Na", "Na"}};
  // A pGlyco name without an entry here is written unchanged by convertPGlycoRow.
  job.pglyco_mod_names = {{"Carbamidomethyl", "CAM"}, {"Gln->pyro-Glu", "Pyro-glu"}};
  job.msfragger_fixed_mods = {{"C(57.02", "C,CAM"}, {"M(15.99", "M,Oxidation"}};
  job.msfragger_substitutions = {{"Asn->Asp(", "N,Asn->Asp"},
                                 {"Gln->Lys(", "Q,Gln->Lys"},
                                 {"Glu->Met(", "E,Glu->Met"},
                                 {"Pro->Val(", "P,Pro->Val"}};
  // Newer MSFragger glyco tables write deoxyhexose as "Fuc" where older ones wrote "dHex".
  job.msfragger_glycan_units = {{"Hex(", "H"},   {"HexNAc(", "G"}, {"dHex(", "F"},
                                {"Fuc(", "F"},   {"NeuAc(", "S"},  {"NeuGc(", "Sg"},
                                {"Pent(", "P"},  {"Na(", "Na"},    {"Sulf(", "So"},
                                {"Phos(", "Po"}};
  // Every code the glycan tables above translate to needs an entry here: formatGlycanGroup drops a
  // code it does not find in this list without a message.
  job.glycan_order = {{0, "G"}, {1, "H"}, {2, "F"}, {3, "S"}, {4, "Sg"},
                      {5, "P"}, {6, "Na"}, {7, "So"}, {8, "Po"}};
  job.glycan_order_count = static_cast<int>(job.glycan_order.size());
  // Monoisotopic unit masses: an assigned mass shift on the glycosylated N equals their sum.
  job.glycan_unit_masses = {{"G", 203.079373}, {"H", 162.052824}, {"F", 146.057909},
                            {"S", 291.095417}, {"Sg", 307.090331}, {"P", 132.042259},
                            {"Na", 21.981943}, {"So", 79.956815},  {"Po", 79.966331}};
  job.builtin_mass_mods = builtinMassModifications();
  return 1;
}

// Order comes from glycan_order, not from the composition, so equal compositions give equal text.
// At site 3, H 5, G 2 and F 1 give (3,N,G:G2H5F). A count of zero would still write its code, so
// callers enter positive counts only.
std::string formatGlycanGroup(const ConverterJob& job, long long site,
                              const std::map<std::string, long long>& composition) {
  std::string group = "(" + std::to_string(site) + ",N,G:";
  for (const auto& [order, code] : job.glycan_order) {
    auto it = composition.find(code);
    if (it == composition.end()) continue;
    group += code;
    if (it->second > 1) group += std::to_string(it->second);
  }
  return group + ")";
}

std::string formatModGroup(long long position, const std::string& residue_and_name) {
  return "(" + std::to_string(position) + "," + residue_and_name + ")";
}

// Neither sorts nor removes repeats: the leading number is simply how many groups were passed, so
// the caller settles both first.
std::string formatModText(const std::vector<std::string>& groups) {
  if (groups.empty()) return "0";
  std::string text = std::to_string(groups.size());
  for (const std::string& group : groups) text += group;
  return text;
}

}  // namespace trascon
