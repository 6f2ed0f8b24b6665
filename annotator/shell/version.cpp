/*
 * Builds the program's names for itself from version and revision macros, which must be string
 * literals because they are joined to neighbouring literals at compile time.
 */
#include "shell/version.h"

#include "shell/build_version.h"

namespace velmora {

std::string bannerName() { return "Velmora v" VELMORA_VERSION; }

std::string versionText() {
  std::string text = "Velmora " VELMORA_VERSION;
  // An empty revision has the terminating zero as its first character, so the parentheses are left
  // out.
  if (*VELMORA_GIT_REVISION) text += " (revision " VELMORA_GIT_REVISION ")";
  return text;
}

std::string versionNumber() { return VELMORA_VERSION; }

std::string buildRevision() { return VELMORA_GIT_REVISION; }

}  // namespace velmora
