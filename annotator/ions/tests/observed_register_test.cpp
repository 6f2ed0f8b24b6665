// The observed-ion register of the glycopeptide path: what the matcher records for an ion, and
// the rules by which a loss ion is only matched once the ion it comes from was seen.

#include <gtest/gtest.h>

#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

class ObservedRegister : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::loadShippedDictionaries(ctx);
    // Residue 4 is T and carries the glycan; residues 1, 3, 5 and 8 are not S or T.
    r = testing::glycoRecord(ctx, g, "PEPTIDEK", 2, "1/3,T,G:G2HS");
    resetObservedIons(observed, r);
  }
  // The named ion at a charge; the register reads only its name and charge.
  GlycoIon ion(const std::string& name, int charge) {
    const int64_t n = testing::nameNamed(g, name);
    EXPECT_GE(n, 0) << name;
    GlycoIon i;
    i.name = static_cast<uint32_t>(n < 0 ? 0 : n);
    i.charge = static_cast<int16_t>(charge);
    return i;
  }
  void record(const std::string& name, int charge, int code, int64_t intensity = 1) {
    recordGlycoIon(observed, g, ion(name, charge), code, intensity);
  }
  bool accepts(const std::string& name, int charge = 1) {
    return acceptGlycoIon(observed, r, g, ion(name, charge));
  }
  bool seen(const std::string& name) {
    return g.names[static_cast<size_t>(testing::nameNamed(g, name))].seen;
  }
  AnnotatorContext ctx;
  GlycoIons g;
  SpectrumRecord r;
  ObservedIons observed;
};

TEST_F(ObservedRegister, RecordsBySeriesAndCode) {
  struct Case {
    const char* name;
    int code;
    Series series;
    int number;
    int64_t value;
  };
  const Case cases[] = {
      {"b5", 3, Series::kB, 5, 1},           {"b5-H2O", 13, Series::kBH2O, 5, 1},
      {"b5-NH3", 13, Series::kBNH3, 5, 1},   {"b5-H2O+CO", 2000, Series::kBH2O, 5, 1},
      {"y3", 3, Series::kY, 3, 777},         {"y3-NH3", 13, Series::kYNH3, 3, 1},
      {"b'4", 4, Series::kBp, 4, 1},         {"b'4-H2O", 14, Series::kBpH2O, 4, 1},
      {"y'6", 4, Series::kYp, 6, 1},         {"y'6-NH3", 14, Series::kYpNH3, 6, 1},
      {"a2", 6, Series::kA, 2, 1},           {"a2-H2O", 16, Series::kAH2O, 2, 1},
  };
  for (const Case& c : cases) {
    resetObservedIons(observed, r);
    record(c.name, 2, c.code, 777);
    EXPECT_EQ(observed.flags.get(c.series, 2, c.number), c.value) << c.name;
    EXPECT_EQ(observed.flags.get(c.series, 1, c.number), 0) << c.name;
  }
  // A y ion under another code than its own is not the y ion itself.
  resetObservedIons(observed, r);
  record("y3", 103, 2, 50);
  EXPECT_EQ(observed.flags.get(Series::kY, 2, 3), 0);
}

TEST_F(ObservedRegister, GlycanAndPrecursorNames) {
  record("Y1", 1, 1);
  record("{G}", 1, 2);
  record("b'4+{G}", 1, 14);  // a b' ion, not a glycan name
  EXPECT_TRUE(seen("Y1"));
  EXPECT_TRUE(seen("{G}"));
  int seen_names = 0;
  for (const GlycoName& n : g.names) seen_names += n.seen;
  EXPECT_EQ(seen_names, 2);
  record("p-NH3", 2, 10);
  EXPECT_EQ(observed.precursor_ammonia_loss_seen, 1);
  EXPECT_EQ(observed.precursor_water_loss_seen, 0);
  record("p-H2O", 2, 10);
  EXPECT_EQ(observed.precursor_water_loss_seen, 1);
}

TEST_F(ObservedRegister, GlycanLossesNeedTheirParent) {
  EXPECT_TRUE(accepts("{S}-H2O"));  // sialic acid oxonium ions are mostly seen dehydrated
  EXPECT_TRUE(accepts("Y1"));
  for (const char* name : {"{G}-2H2O", "{GH}-2H2O", "Y1-H2O", "Y1-NH3", "Y1-H2O-NH3",
                           "Y0+C4H6NO-H2O+CO", "{G}-H2O-NH3", "{G}-NH3"})
    EXPECT_FALSE(accepts(name)) << name;
  record("{G}", 1, 2);
  record("Y1", 1, 1);
  record("Y0+C4H6NO", 1, 11);
  EXPECT_TRUE(accepts("{G}-2H2O"));
  EXPECT_TRUE(accepts("{G}-NH3"));
  EXPECT_TRUE(accepts("Y1-H2O"));
  EXPECT_TRUE(accepts("Y1-NH3"));
  EXPECT_TRUE(accepts("Y0+C4H6NO-H2O+CO"));
  EXPECT_FALSE(accepts("Y1-H2O-NH3"));  // needs one of the single losses
  EXPECT_FALSE(accepts("{G}-H2O-NH3"));
  EXPECT_FALSE(accepts("{GH}-2H2O"));   // needs {GH}-H2O, not {GH}
  EXPECT_FALSE(accepts("Y1-2H2O"));     // needs Y1-H2O
  record("{GH}-H2O", 1, 12);
  record("Y1-NH3", 1, 11);
  record("{G}-NH3", 1, 12);
  EXPECT_TRUE(accepts("{GH}-2H2O"));
  EXPECT_TRUE(accepts("Y1-H2O-NH3"));
  EXPECT_TRUE(accepts("{G}-H2O-NH3"));
  record("Y1-H2O", 1, 11);
  EXPECT_TRUE(accepts("Y1-2H2O"));
}

TEST_F(ObservedRegister, FragmentLossesNeedTheirParentAtTheSameCharge) {
  EXPECT_TRUE(accepts("b5"));
  EXPECT_TRUE(accepts("b'4+C4H6NO"));  // no water or ammonia in the name: no rule
  EXPECT_FALSE(accepts("b5-H2O"));
  record("b5", 1, 3);
  EXPECT_TRUE(accepts("b5-H2O", 1));
  EXPECT_TRUE(accepts("b5-NH3", 1));
  EXPECT_TRUE(accepts("b5-H2O+CO", 1));
  EXPECT_FALSE(accepts("b5-H2O", 2));
  EXPECT_FALSE(accepts("b5-H2O-NH3", 1));
  record("b5-NH3", 1, 13);
  EXPECT_TRUE(accepts("b5-H2O-NH3", 1));
  EXPECT_FALSE(accepts("b'5-H2O", 1));  // primed ions have their own tables
  record("b'5", 1, 4);
  EXPECT_TRUE(accepts("b'5-H2O", 1));
  EXPECT_TRUE(accepts("b'5+{G}-H2O+CO", 1));
}

TEST_F(ObservedRegister, SecondWaterNeedsSerineOrThreonine) {
  struct Case {
    const char* name;
    const char* water;  // the single loss recorded first
    int code;
    bool accepted;
  };
  const Case cases[] = {
      {"b4-2H2O", "b4-H2O", 13, true},     // residue 4 is T
      {"b3-2H2O", "b3-H2O", 13, false},    // residues 1 and 3 are P
      {"y5-2H2O", "y5-H2O", 13, true},     // residue 8 - 5 + 1 = 4 is T
      {"y4-2H2O", "y4-H2O", 13, false},    // residues 5 (I) and 8 (K)
      {"a4-2H2O", "a4-H2O", 16, true},
      {"b'4-2H2O", "b'4-H2O", 14, true},
  };
  for (const Case& c : cases) {
    resetObservedIons(observed, r);
    EXPECT_FALSE(accepts(c.name)) << c.name;
    record(c.water, 1, c.code);
    EXPECT_EQ(accepts(c.name), c.accepted) << c.name;
  }
}

TEST_F(ObservedRegister, PrecursorLosses) {
  EXPECT_TRUE(accepts("p-H2O", 2));
  EXPECT_FALSE(accepts("p-2H2O", 2));
  EXPECT_FALSE(accepts("p-H2O-NH3", 2));
  record("p-NH3", 2, 10);
  EXPECT_TRUE(accepts("p-H2O-NH3", 2));
  EXPECT_FALSE(accepts("p-2H2O", 2));
  record("p-H2O", 2, 10);
  EXPECT_TRUE(accepts("p-2H2O", 2));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Only the cells set are cleared at a reset: after records of other charges and lengths
// (growing and shrinking the register) every cell reads zero again.
TEST(ObservedRegisterReset, ClearsEveryCellSetBeforeAcrossShapes) {
  ObservedIonRegister reg;
  const int shapes[][2] = {{3, 12}, {1, 5}, {4, 30}, {2, 8}, {4, 30}, {1, 2}};
  for (const auto& shape : shapes) {
    reg.reset(shape[0], shape[1]);
    ASSERT_GE(reg.cells.size(), static_cast<size_t>(Series::kCount) * (shape[0] + 1) * (shape[1] + 2));
    for (int64_t c : reg.cells) ASSERT_EQ(c, 0);
    for (int s = 0; s < static_cast<int>(Series::kCount); ++s)
      for (int z = 0; z <= shape[0]; ++z)
        for (int n = 0; n <= shape[1] + 1; ++n) ASSERT_EQ(reg.get(static_cast<Series>(s), z, n), 0);
    for (int s = 0; s < static_cast<int>(Series::kCount); s += 5)
      for (int z = 0; z <= shape[0] + 1; ++z)
        for (int n = -1; n <= shape[1] + 2; n += 3) reg.set(static_cast<Series>(s), z, n, 7);
    EXPECT_EQ(reg.get(Series::kA, 1, 2), 7);
    EXPECT_EQ(reg.get(Series::kA, shape[0] + 1, 2), 0);  // outside: not kept
  }
}

}  // namespace
}  // namespace velmora
