/*
 * Checks the text written for glycan and modification groups and the translation tables behind it.
 * loadNameTables fills a fresh ConverterJob, which the tests then read directly or hand to
 * formatGlycanGroup; formatModGroup and formatModText work without a job.
 */
#include <gtest/gtest.h>

#include "name_tables.h"

namespace trascon {
namespace {

TEST(TrasconNameTables, GlycanGroupFollowsGlycanOrderAndOmitsCountsOfOne) {
  ConverterJob job;
  loadNameTables(job);
  struct Case {
    long long site;
    // The map is sorted by key, so the expected texts show that the written order comes from the
    // job: the keys P, Po, Sg, So come out as SgP3So2Po.
    std::map<std::string, long long> composition;
    const char* expected;
  } cases[] = {
      {3, {{"G", 4}, {"H", 5}, {"F", 1}}, "(3,N,G:G4H5F)"},
      {0, {{"S", 1}, {"H", 3}, {"G", 2}}, "(0,N,G:G2H3S)"},
      {5, {{"Na", 1}}, "(5,N,G:Na)"},
      {5, {{"Na", 2}}, "(5,N,G:Na2)"},
      {2, {{"Po", 1}, {"So", 2}, {"Sg", 1}, {"P", 3}}, "(2,N,G:SgP3So2Po)"},
      {1, {{"X", 4}, {"H", 2}}, "(1,N,G:H2)"},  // a code outside the order is never written
      {-1, {}, "(-1,N,G:)"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatGlycanGroup(job, c.site, c.composition), c.expected);
}

TEST(TrasconNameTables, ModTextCountsGroupsOrWritesZero) {
  EXPECT_EQ(formatModGroup(4, "C,CAM"), "(4,C,CAM)");
  EXPECT_EQ(formatModText({}), "0");
  EXPECT_EQ(formatModText({"(4,C,CAM)", "(0,M,Oxidation)"}), "2(4,C,CAM)(0,M,Oxidation)");
}

TEST(TrasconNameTables, TablesHoldTheTranslations) {
  ConverterJob job;
  EXPECT_EQ(loadNameTables(job), 1);
  EXPECT_EQ(job.pglyco_glycan_codes.at("A"), "S");
  EXPECT_EQ(job.pglyco_glycan_codes.at("pH"), "Po");
  // at would throw for this missing key, so count shows its absence.
  EXPECT_EQ(job.pglyco_mod_names.count("Oxidation"), 0u);
  EXPECT_EQ(job.msfragger_glycan_units.at("Fuc("), "F");
  EXPECT_EQ(job.msfragger_glycan_units.at("dHex("), "F");
  EXPECT_EQ(job.glycan_order_count, 9);
}

}  // namespace
}  // namespace trascon
