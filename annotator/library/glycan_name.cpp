#include "library/glycan_name.h"

#include "chemistry/annotator_context.h"
#include "chemistry/formula.h"

namespace velmora {

void checkGlycanName(const std::string& name, AnnotatorContext& ctx) {
  const std::string composition = name.size() > 2 ? name.substr(2, 199) : std::string();
  for (const auto& [code, count] : formulaCounts(composition)) {
    (void)count;
    if (!ctx.tables().glycan_unit_formulas.count(code))
      logFailure(ctx, "! mod: " + code + " in " + name + " unknown.\n");
  }
}

}  // namespace velmora
