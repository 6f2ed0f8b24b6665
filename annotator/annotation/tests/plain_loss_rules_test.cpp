// The rules by which the plain path matches a double-loss ion: only once the ion it comes from
// (or, for a second water, a serine or threonine where the water can come from) was matched
// before it, at the same number and charge. Each case places the double-loss ion's peak and the
// peaks of what it needs, annotates the whole record and reads whether the ion labelled its peak.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

// An ion placed as a peak: its code, name and charge, and the stored intensity.
struct Placed {
  PlainCode code;
  const char* name;
  int charge;
  int64_t intensity;
};

struct LossCase {
  const char* loss;  // the double-loss ion, at charge 1 unless `charge` says otherwise
  int charge;
  std::vector<Placed> before;  // matched in the first phase
  bool labelled;
};

// Whether one of the labels as written ("name[^z][+i]/error,...") is exactly `name`.
bool hasLabel(const std::string& labels, const std::string& name) {
  size_t at = 0;
  while (at <= labels.size()) {
    size_t end = labels.find(',', at);
    if (end == std::string::npos) end = labels.size();
    const std::string one = labels.substr(at, end - at);
    if (one.substr(0, one.find('/')) == name) return true;
    at = end + 1;
  }
  return false;
}

TEST(PlainDoubleLossRules, EachLossNeedsWhatItComesFrom) {
  // PEPSIDEK: residue 4 is the only serine, so y5 (residues 4 to 8) and b4 (1 to 4) may lose a
  // second water, y3 and b3 may not.
  constexpr PlainCode kY = PlainCode::kY, kB = PlainCode::kB,
                      kL = PlainCode::kSingleLoss;
  const LossCase cases[] = {
      // -H2O+CO of a y ion needs the y ion, whatever its intensity.
      {"y3-H2O+CO", 1, {{kY, "y3", 1, 500}}, true},
      {"y3-H2O+CO", 1, {{kY, "y3", 1, 1}}, true},
      {"y3-H2O+CO", 1, {}, false},
      {"y3-H2O+CO", 1, {{kL, "y3-H2O", 1, 500}}, false},
      {"y3-H2O+CO", 2, {{kY, "y3", 1, 500}}, false},
      {"y3-H2O+CO", 2, {{kY, "y3", 2, 500}}, true},
      // Two ammonia: the ammonia loss before it.
      {"y3-2NH3", 1, {{kL, "y3-NH3", 1, 300}}, true},
      {"y3-2NH3", 1, {{kL, "y3-H2O", 1, 300}}, false},
      {"y3-2NH3", 1, {{kY, "y3", 1, 300}}, false},
      {"b3-2NH3", 1, {{kL, "b3-NH3", 1, 300}}, true},
      {"b3-2NH3", 1, {{kL, "b3-H2O", 1, 300}}, false},
      // Water and ammonia: either single loss before it.
      {"y3-H2O-NH3", 1, {{kL, "y3-H2O", 1, 300}}, true},
      {"y3-H2O-NH3", 1, {{kL, "y3-NH3", 1, 300}}, true},
      {"y3-H2O-NH3", 1, {{kY, "y3", 1, 300}}, false},
      {"b3-H2O-NH3", 1, {{kL, "b3-H2O", 1, 300}}, true},
      {"b3-H2O-NH3", 1, {{kL, "b3-NH3", 1, 300}}, true},
      {"b3-H2O-NH3", 1, {{kB, "b3", 1, 300}}, false},
      // Two water: the water loss, and a serine or threonine at the fragment's far end.
      {"y5-2H2O", 1, {{kL, "y5-H2O", 1, 300}}, true},
      {"y5-2H2O", 1, {{kL, "y5-NH3", 1, 300}}, false},
      {"y3-2H2O", 1, {{kL, "y3-H2O", 1, 300}}, false},
      {"b4-2H2O", 1, {{kL, "b4-H2O", 1, 300}}, true},
      {"b3-2H2O", 1, {{kL, "b3-H2O", 1, 300}}, false},
      // The precursor's double losses, by the precursor's single losses.
      {"p-2NH3", 2, {{kL, "p-NH3", 2, 300}}, true},
      {"p-2NH3", 2, {{kL, "p-H2O", 2, 300}}, false},
      {"p-2H2O", 2, {{kL, "p-H2O", 2, 300}}, true},
      {"p-2H2O", 2, {{kL, "p-NH3", 2, 300}}, false},
      {"p-H2O-NH3", 2, {{kL, "p-NH3", 2, 300}}, true},
      {"p-H2O-NH3", 2, {{kL, "p-H2O", 2, 300}}, true},
      {"p-H2O-NH3", 2, {}, false},
  };
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  for (const LossCase& c : cases) {
    PlainScratch s;
    SpectrumRecord r = testing::plainRecord(ctx, s, "PEPSIDEK", 2);
    const TheoreticalIon& loss = testing::ionNamed(s.ions, PlainCode::kDoubleLoss, c.loss, c.charge);
    std::vector<std::pair<double, int64_t>> peaks{{loss.mz, 100}};
    for (const Placed& p : c.before)
      peaks.emplace_back(testing::ionNamed(s.ions, p.code, p.name, p.charge).mz, p.intensity);
    std::sort(peaks.begin(), peaks.end());
    const std::vector<std::string> labels = testing::annotatedLabels(r, ctx, s, peaks);
    const auto at = std::find(peaks.begin(), peaks.end(), std::pair<double, int64_t>{loss.mz, 100});
    const std::string& written = labels[static_cast<size_t>(at - peaks.begin())];
    // Double losses carry their charge part at every charge but 1.
    const std::string name = c.charge == 1 ? std::string(c.loss) : std::string(c.loss) + "^" + std::to_string(c.charge);
    EXPECT_EQ(hasLabel(written, name), c.labelled)
        << c.loss << " at charge " << c.charge << " after " << c.before.size() << " ion(s): " << written;
  }
}

}  // namespace
}  // namespace velmora
