// The mzSpecLib export of the real libraries, read in place (skipped when absent): every peak
// annotation parses under the mzPAF 1.0.1 grammar, the m/z a reader computes from each
// annotation and the analyte agrees with the peak's m/z within the stated deviation (plus its
// rounding), and records, peaks and annotated peaks match the MSP output. Also the mzPAF of each
// glycopeptide and plain label family on known peaks.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "chemistry/formula.h"
#include "test_support/mzpaf_grammar.h"
#include "test_support/test_context.h"
#include "test_support/unimod_xml.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// These masses are kept apart from the annotator's own tables, so a wrong mass there shows up as a
// deviation here instead of cancelling out.
constexpr double kProton = 1.007276466812;
constexpr double kElectron = 0.000548579909;
// The step of one 13C in place of 12C, 13.003355 - 12; each "+i" of an annotation adds it once.
constexpr double kIsotopeStep = 1.003355;

// An unknown symbol fails the test but yields 0, so the remaining annotations are still examined.
// Each element has one fixed isotope, the most abundant one where that is not the lightest, as for
// iron and selenium.
double elementMass(const std::string& symbol) {
  static const std::map<std::string, double> mass = {
      {"C", 12.0},          {"H", 1.00782503207},  {"N", 14.0030740048}, {"O", 15.99491461956},
      {"S", 31.97207100},   {"P", 30.97376163},    {"Na", 22.9897692809}, {"Se", 79.9165213},
      {"K", 38.96370668},   {"Fe", 55.9349375},    {"Cl", 34.96885268}, {"Br", 78.9183371},
      {"I", 126.904473},    {"F", 18.99840322}};
  auto it = mass.find(symbol);
  EXPECT_NE(it, mass.end()) << symbol;
  return it == mass.end() ? 0.0 : it->second;
}

// Element symbols with counts, and isotopes as "[15N1]".
double formulaTextMass(const std::string& text) {
  static const std::map<std::string, double> isotope = {{"13C", 13.00335483507}, {"15N", 15.00010889888}};
  // Group 1 is the isotope, group 2 its count. "C8H15[15N1]" gives 15N once, 15.000109, and the
  // C8H15 outside the bracket adds 111.117375, in total 126.117484.
  static const std::regex bracket(R"(\[(\d+[A-Z][a-z]?)(\d+)\])");
  double m = 0.0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), bracket); it != std::sregex_iterator(); ++it) {
    auto mass = isotope.find((*it)[1].str());
    EXPECT_NE(mass, isotope.end()) << (*it)[1].str();
    if (mass != isotope.end()) m += std::stoi((*it)[2].str()) * mass->second;
  }
  // The brackets are cut out before the plain elements are counted; left in, the N of "[15N1]"
  // could be counted a second time as ordinary nitrogen.
  for (const auto& [symbol, n] : formulaCounts(std::regex_replace(text, bracket, ""))) m += n * elementMass(symbol);
  return m;
}

// Glycan units by their ProForma and Unimod names.
double glycanUnitMass(const std::string& name) {
  // The formulas are of units bound in a glycan, each a sugar less one water (Hex is C6H10O5, not
  // C6H12O6), so a glycan's mass is the plain sum of its units. Fuc and dHex share one
  // composition.
  static const std::map<std::string, std::string> formula = {
      {"Hex", "C6H10O5"},   {"HexNAc", "C8H13NO5"}, {"Fuc", "C6H10O4"}, {"dHex", "C6H10O4"},
      {"NeuAc", "C11H17NO8"}, {"NeuGc", "C11H17NO9"}, {"Pent", "C5H8O4"}};
  auto it = formula.find(name);
  EXPECT_NE(it, formula.end()) << name;
  return it == formula.end() ? 0.0 : formulaTextMass(it->second);
}

// "HexNAc4Hex5Fuc1" (ProForma) or "HexNAc(1)Hex(1)" / "HexNAc" (Unimod).
double glycanMass(const std::string& text) {
  // HexNAc has to stand before Hex in the alternation, or "HexNAc4" would match as a Hex without a
  // count. "HexNAc2Hex5" reads as 2 * 203.0794 + 5 * 162.0528 = 1216.423.
  static const std::regex unit(R"((HexNAc|Hex|dHex|Fuc|NeuAc|NeuGc|Pent)(?:\((\d+)\)|(\d+))?)");
  double m = 0.0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), unit); it != std::sregex_iterator(); ++it) {
    const auto& g = *it;
    // The count is in group 2 for "Hex(1)", in group 3 for "Hex5", and in neither for a bare
    // "Hex", which counts as one.
    const std::string count = g[2].matched ? g[2].str() : g[3].str();
    m += (count.empty() ? 1 : std::stoi(count)) * glycanUnitMass(g[1].str());
  }
  return m;
}

// Reference molecules of the mzPAF list: their ion m/z.
const std::map<std::string, double>& referenceIons() {
  static const std::map<std::string, double> ions = [] {
    std::map<std::string, double> out;
    const std::string json = testing::readFile(testing::sharedDataDir().parent_path() /
                                               "reference" / "mzPAF-reference-molecules.json");
    static const std::regex entry(R"json("([^"]+)": \{[^}]*"ion_mz": ([0-9.]+))json");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
      out[(*it)[1].str()] = std::stod((*it)[2].str());
    return out;
  }();
  return ions;
}

// The analyte: residue masses with their modifications, from the ProForma text.
struct Analyte {
  std::vector<double> residue;
  std::vector<char> letter;
  int charge = 0;
};

// A modification of the analyte by its ProForma text: a glycan, a formula, a mass, an INFO tag
// (no mass), or a Unimod name resolved in Unimod's list.
double modMass(const AnnotatorContext& ctx, const std::string& mod) {
  (void)ctx;
  if (mod.rfind("Glycan:", 0) == 0) return glycanMass(mod.substr(7));
  if (mod.rfind("Formula:", 0) == 0) return formulaTextMass(mod.substr(8));
  if (mod.rfind("INFO:", 0) == 0) return 0.0;
  if (mod[0] == '+' || mod[0] == '-') return std::stod(mod);
  // A label group of the mzPAF list (TMT6plex): its ion less the proton.
  if (auto ref = referenceIons().find(mod); ref != referenceIons().end()) return ref->second - kProton;
  const auto& unimod = testing::unimodXml();
  auto it = unimod.find(mod);
  EXPECT_NE(it, unimod.end()) << mod << " is no Unimod name";
  if (it == unimod.end()) return 0.0;
  double m = 0.0;
  for (const auto& [symbol, n] : it->second.composition)
    m += n * (std::isdigit(static_cast<unsigned char>(symbol[0])) ? formulaTextMass("[" + symbol + "1]") : elementMass(symbol));
  return m;
}

Analyte readProforma(const AnnotatorContext& ctx, const std::string& text) {
  Analyte a;
  size_t i = 0;
  double n_term = 0.0;
  // N-terminal modifications: "[Acetyl]-PEPTIDE".
  while (i < text.size() && text[i] == '[') {
    const size_t close = text.find(']', i);
    n_term += modMass(ctx, text.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  if (i > 0 && i < text.size() && text[i] == '-') ++i;
  for (; i < text.size() && text[i] != '/'; ++i) {
    if (text[i] == '-' && i + 1 < text.size() && text[i + 1] == '[') continue;  // "-[Amidated]"
    if (text[i] == '[') {
      const size_t close = text.find(']', i);
      EXPECT_FALSE(a.residue.empty()) << text;
      if (!a.residue.empty()) a.residue.back() += modMass(ctx, text.substr(i + 1, close - i - 1));
      i = close;
      continue;
    }
    a.letter.push_back(text[i]);
    a.residue.push_back(formulaTextMass(ctx.tables().residue_formulas.at(std::string(1, text[i]))));
  }
  if (!a.residue.empty()) a.residue.front() += n_term;
  a.charge = std::stoi(text.substr(i + 1));
  return a;
}

struct Computed {
  double mz = 0.0;
  std::string error;  // the stated deviation's text
};

// The m/z of one annotation of the subset written: ion type, losses and gains, isotope, charge.
Computed computeMz(const AnnotatorContext& ctx, const Analyte& a, const std::string& annotation) {
  static const std::regex parts(
      R"(^([abyp]|[aby]\d+|m\d+:\d+|I[A-Z](?:\[[^\]]+\])?|r\[[^\]]+\]|f\{[^}]+\})((?:[+-]\d*(?:\[\d+[A-Z][a-z]?\d+\]|[A-Z][A-Za-z0-9]*)+)*)((?:\+\d*i)?)(?:\^(\d+))?/(.+)$)");
  std::smatch m;
  Computed out;
  if (!std::regex_match(annotation, m, parts)) {
    ADD_FAILURE() << "outside the written subset: " << annotation;
    return out;
  }
  const std::string type = m[1];
  const int z = m[4].matched ? std::stoi(m[4]) : 1;
  const double water = formulaTextMass("H2O");
  auto sum = [&](size_t from, size_t to) {
    double s = 0.0;
    for (size_t i = from; i < to && i < a.residue.size(); ++i) s += a.residue[i];
    return s;
  };
  double neutral = 0.0;  // of the ion type before losses, without charge carriers
  bool formula_ion = false, reference_ion = false;
  if (type == "p") {
    neutral = sum(0, a.residue.size()) + water;
  } else if (type[0] == 'b' || type[0] == 'a') {
    neutral = sum(0, std::stoul(type.substr(1))) - (type[0] == 'a' ? formulaTextMass("CO") : 0.0);
  } else if (type[0] == 'y') {
    const size_t n = std::stoul(type.substr(1));
    neutral = sum(a.residue.size() - n, a.residue.size()) + water;
  } else if (type[0] == 'm') {
    const size_t colon = type.find(':');
    neutral = sum(std::stoul(type.substr(1, colon - 1)) - 1, std::stoul(type.substr(colon + 1)));
  } else if (type[0] == 'I') {
    neutral = formulaTextMass(ctx.tables().residue_formulas.at(type.substr(1, 1))) - formulaTextMass("CO");
    if (type.size() > 2) neutral += modMass(ctx, type.substr(3, type.size() - 4));
  } else if (type[0] == 'r') {
    const std::string name = type.substr(2, type.size() - 3);
    reference_ion = true;
    auto ref = referenceIons().find(name);
    neutral = ref != referenceIons().end() ? ref->second - kProton : glycanMass(name);
  } else {
    formula_ion = true;
    neutral = formulaTextMass(type.substr(2, type.size() - 3)) - z * kElectron - z * kProton;
  }
  (void)reference_ion;
  (void)formula_ion;
  static const std::regex term(R"(([+-])(\d*)((?:\[\d+[A-Z][a-z]?\d+\]|[A-Z][A-Za-z0-9]*)+))");
  const std::string deltas = m[2];
  for (auto it = std::sregex_iterator(deltas.begin(), deltas.end(), term); it != std::sregex_iterator(); ++it) {
    const int k = (*it)[2].str().empty() ? 1 : std::stoi((*it)[2]);
    neutral += ((*it)[1] == "-" ? -1 : 1) * k * formulaTextMass((*it)[3]);
  }
  const std::string iso = m[3];
  const int isotope = iso.empty() ? 0 : (iso == "+i" ? 1 : std::stoi(iso.substr(1)));
  const double sign = a.charge < 0 ? -1.0 : 1.0;
  out.mz = (neutral + sign * z * kProton + isotope * kIsotopeStep) / z;
  out.error = m[5];
  return out;
}

struct Counted {
  size_t records = 0, peaks = 0, annotated = 0;
};

// Records, peaks and annotated peaks of an annotated MSP library.
Counted countMsp(const std::string& text) {
  Counted c;
  std::istringstream in(text);
  std::string line;
  bool peaks = false;
  // Lines count as peaks only between "Num peaks:" and the next blank line or "Name:", which keeps
  // the other header lines out. Both spellings of the heading are accepted.
  while (std::getline(in, line)) {
    if (line.rfind("Name: ", 0) == 0) {
      ++c.records;
      peaks = false;
    } else if (line.rfind("Num peaks: ", 0) == 0 || line.rfind("Num Peaks: ", 0) == 0) {
      peaks = true;
    } else if (line.empty()) {
      peaks = false;
    } else if (peaks) {
      ++c.peaks;
      const size_t quote = line.find('"');
      // An unassigned peak has "?" right after the opening quote, followed by the closing quote or
      // a space; "?" followed by anything else counts as annotated.
      const bool unassigned =
          line.compare(quote + 1, 1, "?") == 0 && (line[quote + 2] == '"' || line[quote + 2] == ' ');
      c.annotated += !unassigned;
    }
  }
  return c;
}

struct Export {
  const char* path;  // under shared/data, or the name of `text`
  // Command line options for the program; the test also looks for "Da" in them to choose the unit
  // it expects.
  const char* args;
  const char* text = nullptr;  // a library written here
};

// A TMT record: reporters, y1, the label group (TMT+H), the precursor less a reporter group
// (p-RP127N-H2O-NH3^1, p-RP126^1).
constexpr const char* kTmtLibrary =
    "Name: GGK/2\nComment: Mods=1/0,G,TMT Parent=245.66297\nNum peaks: 7\n126.1278\t100\n127.1248\t100\n"
    "147.1128\t100\n230.1704\t100\n301.1695\t100\n337.2036\t100\n400.0\t100\n\n";

// Modification names as MassIVE-KB libraries write them (Pyro_glu on Q, Deamidation, Carbamyl,
// N-terminal Acetyl), as Trascon writes MSFragger's (CAM, Pyro-glu), and rows of mod_added.txt
// (named as formulas, a name ProForma could not hold among them).
constexpr const char* kNamesLibrary =
    "Name: QNCMKR/2_5(0,Q,Pyro_glu)(1,N,Deamidation)(2,C,Carbamidomethyl)(3,M,Oxidation)(4,K,Carbamyl)\n"
    "Comment: Parent=400.0\nNum peaks: 2\n175.1190\t100\n300.0\t50\n\n"
    "Name: AKTESTK/2_2(0,A,Acetyl)(1,K,Carbamyl)\nComment: Parent=400.0\nNum peaks: 2\n147.1128\t100\n300.0\t50\n\n"
    "Name: QCMK/2_3(0,Q,Pyro-glu)(1,C,CAM)(2,M,Oxidation)\nComment: Parent=400.0\nNum peaks: 2\n147.1128\t100\n300.0\t50\n\n"
    "Name: ENMKG/1_4(0,E,Pyro_glu)(1,N,Asn->Asp)(2,M,Odd]|name)(4,G,Amide)\nComment: Parent=400.0\nNum peaks: 2\n147.1128\t100\n300.0\t50\n\n";

// GoogleTest finds this overload by argument-dependent lookup and prints the library and options,
// not the bytes of the struct.
void PrintTo(const Export& e, std::ostream* os) { *os << e.path << " " << e.args; }

class MzSpecLibExport : public ::testing::TestWithParam<Export> {};

TEST_P(MzSpecLibExport, ParsesAndComputesEveryAnnotation) {
  testing::TempDir dir("mzspeclib");
  if (GetParam().text) dir.write(GetParam().path, GetParam().text);
  const fs::path input =
      GetParam().text ? dir.file(GetParam().path) : testing::sharedDataDir() / GetParam().path;
  if (!fs::exists(input)) GTEST_SKIP() << input << " is not present";
  // The m/z of reporter and label-group ions comes from the standard's list of reference molecules.
  const fs::path references =
      testing::sharedDataDir().parent_path() / "reference" / "mzPAF-reference-molecules.json";
  if (!fs::exists(references)) GTEST_SKIP() << references << " is not present";
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  dir.write("mod_added.txt", "Gln->pyro-Glu\tH-3N-1\nGlu->pyro-Glu\tH-2O-1\nAsn->Asp\tH-1N-1O\nOdd]|name\tC2H2\n");
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "'" + input.string() + "' out.msp --mzspeclib out.txt " +
                                              GetParam().args + " -p n",
                                console),
            1)
      << console;
  const bool ppm = std::string(GetParam().args).find("Da") == std::string::npos;
  const double tolerance = ppm ? 20.0 : 0.4;
  std::istringstream in(testing::readFile(dir.file("out.txt")));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "<mzSpecLib>");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "MS:1003186|library format version=1.0");
  Counted c;
  Analyte analyte;
  std::string proforma;
  bool peaks = false;
  size_t stated_peaks = 0, block_peaks = 0;
  while (std::getline(in, line)) {
    if (line.rfind("<Spectrum=", 0) == 0) {
      ++c.records;
      EXPECT_EQ(line, "<Spectrum=" + std::to_string(c.records) + ">");
      EXPECT_EQ(stated_peaks, block_peaks);
      peaks = false;
      block_peaks = 0;
    } else if (line.rfind("MS:1003059|number of peaks=", 0) == 0) {
      stated_peaks = std::stoul(line.substr(27));
    } else if (line.rfind("MS:1003270|proforma peptidoform ion notation=", 0) == 0) {
      analyte = readProforma(ctx, line.substr(45));
      proforma = line.substr(45);
    } else if (line.rfind("MS:1003053|theoretical monoisotopic m/z=", 0) == 0) {
      // The analyte's composition summed here, independently of the annotator, gives the
      // precursor m/z the annotator computed for the record.
      double neutral = formulaTextMass("H2O");
      for (double m : analyte.residue) neutral += m;
      const int z = std::abs(analyte.charge);
      if (z > 0) {
        EXPECT_NEAR((neutral + (analyte.charge < 0 ? -1 : 1) * z * kProton) / z, std::stod(line.substr(40)), 2e-4)
            << proforma;
      }
    } else if (line == "<Peaks>") {
      peaks = true;
    } else if (line.empty()) {
      peaks = false;
    } else if (peaks) {
      ++c.peaks;
      ++block_peaks;
      std::istringstream fields(line);
      std::string mz_text, intensity, annotations;
      ASSERT_TRUE(std::getline(fields, mz_text, '\t') && std::getline(fields, intensity, '\t') &&
                  std::getline(fields, annotations))
          << line;
      if (annotations == "?") continue;
      ++c.annotated;
      const double observed = std::stod(mz_text);
      std::istringstream each(annotations);
      std::string annotation;
      while (std::getline(each, annotation, ',')) {
        ASSERT_TRUE(std::regex_match(annotation, testing::mzpafGrammar())) << annotation;
        const Computed computed = computeMz(ctx, analyte, annotation);
        const double stated = std::stod(computed.error);
        const double actual = ppm ? (observed - computed.mz) / computed.mz * 1e6 : observed - computed.mz;
        // The rounding of the stated figure, and 0.02 ppm (0.00001) for the difference between
        // the element masses of the annotator's table and of this reader's.
        EXPECT_NEAR(actual, stated, ppm ? 0.07 : 0.00006) << mz_text << " " << annotation;
        EXPECT_LE(std::abs(stated), 1.5 * tolerance + 1.0) << mz_text << " " << annotation;
        EXPECT_EQ(computed.error.find("ppm") != std::string::npos, ppm) << annotation;
      }
    }
  }
  EXPECT_EQ(stated_peaks, block_peaks);
  const Counted msp = countMsp(testing::readFile(dir.file("out.msp")));
  EXPECT_EQ(c.records, msp.records);
  EXPECT_EQ(c.peaks, msp.peaks);
  EXPECT_EQ(c.annotated, msp.annotated);
  EXPECT_GT(c.annotated, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, MzSpecLibExport,
    ::testing::Values(Export{"real/spectrum_io/myPrositLib.msp", ""},
                      Export{"real/ms2pip/target_predictions.msp", ""},
                      Export{"real/openms/SpectraSTSimilarityScore_1.msp", ""},
                      Export{"real/openms/SpectraSTSimilarityScore_1.msp", "-r 0.4Da"},
                      Export{"real/mzspeclib/cho_hcd_head.peaks-only.msp", ""},
                      Export{"companions/glyread/pglyco3-tables.msp", ""},
                      Export{"companions/glyread/pglyco3-tables.msp", "-r 0.4Da"},
                      Export{"tmt.msp", "", kTmtLibrary},
                      Export{"names.msp", "", kNamesLibrary}),
    [](const auto& info) {
      std::string name = fs::path(info.param.path).stem().string() +
                         (std::string(info.param.args).empty() ? "" : "_Da");
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A peak's m/z and intensity go into the mzSpecLib file as far as they are numbers, as the
// annotator reads them; the text after a number (kept in the MSP output) is no part of it.
// Attributes have a name and a value.
TEST(MzSpecLibPeaks, NumbersAreWrittenAsFarAsTheyAreNumbers) {
  testing::TempDir dir("mzspeclib-peak-numbers");
  dir.write("in.msp",
            "Name: PEPTIDEK/2\nComment: Mods=0 Parent=464.7358 Empty= Kept=1\nNum peaks: 5\n147.1128abc 100\n"
            "244.1656 300xyz\n+3.5e1q 7\n400.\xff\xff" "5 9\n241e3084 1800\n\n");
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "in.msp out.msp --mzspeclib out.txt -p n", console), 1)
      << console;
  const std::string text = testing::readFile(dir.file("out.txt"));
  const std::string peaks = text.substr(text.find("<Peaks>\n") + 8);
  for (const char* fields : {"\n147.1128\t100\t", "\n244.1656\t300\t", "\n+3.5e1\t7\t", "\n400.\t9\t",
                             "\n0\t1800\t"})
    EXPECT_NE(("\n" + peaks).find(fields), std::string::npos) << fields << "\n" << peaks;
  EXPECT_NE(testing::readFile(dir.file("out.msp")).find("\n147.1128abc\t100\t"), std::string::npos);
  // A Comment field without a value makes no attribute (an attribute line needs one).
  EXPECT_EQ(text.find("other attribute name=Empty"), std::string::npos) << text;
  EXPECT_NE(text.find("other attribute name=Kept\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora
