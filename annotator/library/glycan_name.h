#pragma once

#include <string>

namespace velmora {

struct AnnotatorContext;

// Checks that every unit code of a glycan name ("G:" + composition) has a glycan unit row;
// reports each unknown code and marks the run failed.
void checkGlycanName(const std::string& name, AnnotatorContext& ctx);

}  // namespace velmora
