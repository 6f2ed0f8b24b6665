#pragma once
// The program's version as the build knows it.

#include <string>

namespace velmora {

// "Velmora v3.2.6", the name and version the banner shows.
std::string bannerName();
// "Velmora 3.2.6 (revision 0123abcd4567)", the revision only when built from a git checkout.
std::string versionText();
// "3.2.6", and the git revision the build was configured from (empty outside a checkout).
std::string versionNumber();
std::string buildRevision();

}  // namespace velmora
