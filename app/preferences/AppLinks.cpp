#include "app/preferences/AppLinks.h"
#include "Version.h"

namespace preferences {

AppLinks builtInAppLinks() {
  return {"https://github.com/quillmere/Twinsweep", "github.com/quillmere/Twinsweep",
          "https://github.com/quillmere/Twinsweep/issues"};
}

AppLinks appLinks(const platform::UserDefaults& defaults) {
  AppLinks links = builtInAppLinks();
  // A missing or empty setting keeps the built-in value, so storing only a support address leaves
  // both website fields unchanged.
  auto take = [&](const char* key, std::string& field) {
    if (auto v = defaults.text(key); v && !v->empty()) field = *v;
  };
  take(kWebsiteURLKey, links.websiteURL);
  take(kWebsiteLinkTextKey, links.websiteLinkText);
  take(kSupportURLKey, links.supportURL);
  return links;
}

std::string applicationName() { return "Twinsweep"; }
std::string shortVersionString() { return TWINSWEEP_VERSION; }
std::string bundleVersion() { return TWINSWEEP_VERSION; }
std::string humanReadableCopyright() { return "Copyright © 2026 The Twinsweep developers. All rights reserved."; }

}  // namespace preferences
