#pragma once
// The maker's addresses shown in the About tab. Each can be overridden in the
// user defaults under its key; the built-in values are used otherwise.
#include <string>

#include "platform/UserDefaults.h"

namespace preferences {

inline constexpr const char* kWebsiteURLKey = "websiteURL";
inline constexpr const char* kWebsiteLinkTextKey = "websiteLinkText";
inline constexpr const char* kSupportURLKey = "supportURL";

struct AppLinks {
  std::string websiteURL;
  std::string websiteLinkText;
  std::string supportURL;
};

AppLinks builtInAppLinks();
// Built-in values, replaced by any non-empty text stored under the keys above.
AppLinks appLinks(const platform::UserDefaults& defaults);

// The About tab's identity texts.
std::string applicationName();     // "Twinsweep"
std::string shortVersionString();  // the project version
std::string bundleVersion();       // the build's version
std::string humanReadableCopyright();

}  // namespace preferences
