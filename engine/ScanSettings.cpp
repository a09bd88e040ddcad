/*
 * Loads the scan preferences from the user's store, fills in defaults, and turns the slider
 * position into a byte threshold. The settings live in a snapshot that is replaced and not edited,
 * so a scan holding the pointer from current() keeps the same values while setters run. The mutex
 * guards just the pointer swap and the copying that leads to it.
 */
#include "engine/ScanSettings.h"

#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace engine {

const std::vector<std::string>& defaultIgnoreFileTypeList() {
  static const std::vector<std::string> list = {
      "h",   "m",    "php",  "css",  "js",   "java", "jar",   "c",            "cpp", "pch",
      "py",  "lib",  "dylib", "tmp", "vsd",  "xsd",  "xslt",  "xsl",          "lprog", "entitlements",
      "db",  "framework", "plist", "info", "xib", "xcodeproj", "dae", "xcarchive", "sqlite"};
  return list;
}

std::vector<std::string> defaultIgnoreFolderList() { return {platform::userDataFolder()}; }

int64_t getSizeFromslidervalue(double x) {
  if (std::isnan(x)) return 0;
  // The largest int64_t has no exact double and rounds up to 2^63, which is already out of range.
  // Hence the >= below: casting 2^63 itself would be undefined.
  constexpr double kMax = static_cast<double>(std::numeric_limits<int64_t>::max());
  const double scaled = std::trunc(x * 8.0);
  if (scaled >= kMax) return std::numeric_limits<int64_t>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<int64_t>::min())) return 0;
  const int64_t k = static_cast<int64_t>(scaled);
  double r;
  if (k <= 7) {
    r = std::pow(2.0, static_cast<double>(k));
  } else {
    // The default position 38.318217 gives k = 306 and an exponent of 7.65; 2^7.65 is about 200.9,
    // cut to 200, and 200 * 512 = 102400 bytes. Results here are thus multiples of 512 before the
    // last step.
    const float e = static_cast<float>(k) / 40.0f;
    const double p = std::trunc(std::pow(2.0, static_cast<double>(e)));
    r = p * 0.5 * 1024.0;
  }
  // Written as a negated < so that infinity is caught too. The cap is reached from position 270: k
  // = 2160, and 2^54 * 512 is 2^63.
  if (!(r < kMax)) return std::numeric_limits<int64_t>::max();
  int64_t n = static_cast<int64_t>(std::trunc(r));
  // Small results are divided by 128: k = 6 gives 64 and ends as 0, k = 7 gives 128 and ends as 1,
  // and k = 8 to 39 give 512 and end as 4. From k = 40 the value is 1024 or more and stays.
  if (n <= 1023) n = static_cast<int64_t>(std::trunc(static_cast<double>(n) * 0.0078125));
  return n;
}

// Makes the object usable before getAppSetting has run; the struct's own defaults would leave both
// ignore lists empty.
ScanSettings::ScanSettings() : snapshot_(std::make_shared<PreferenceSnapshot>()) {
  auto s = std::make_shared<PreferenceSnapshot>();
  s->ignoreFileTypeList = defaultIgnoreFileTypeList();
  s->ignoreFolderList = defaultIgnoreFolderList();
  s->nub = getSizeFromslidervalue(s->SkipLessThen);
  snapshot_ = std::move(s);
}

void ScanSettings::getAppSetting(platform::UserDefaults& d) {
  PreferenceSnapshot s;
  // A stored value of another type counts as a bad value: its default is used
  // (and not written over it).
  auto wrongType = [](const char* key) { platform::logf("setting %s has the wrong type; its default is used", key); };
  // Hands back stored text as it is, even when it is neither "y" nor "n"; only a missing key is
  // written.
  auto yesNo = [&](const char* key) -> std::string {
    if (d.has(key)) {
      if (auto v = d.text(key)) return *v;
      wrongType(key);
      return std::string(1, 'y');
    }
    d.setText(key, "y");
    return std::string(1, 'y');
  };
  s.checkSubDir = yesNo("checkSubDir");
  s.checkHdn = yesNo("checkHdn");
  s.checkPKG = yesNo("checkPKG");
  // On unless stored as "n"; a missing key is left missing.
  s.useContentCache = d.text("useContentCache").value_or("y") != "n";

  if (d.has("SkipLessThen")) {
    // Stored as a double, read back in single precision.
    if (auto v = d.number("SkipLessThen")) {
      s.SkipLessThen = static_cast<double>(static_cast<float>(*v));
    } else {
      wrongType("SkipLessThen");
      s.SkipLessThen = kDefaultSkipLessThen;
    }
  } else {
    s.SkipLessThen = kDefaultSkipLessThen;
    d.setNumber("SkipLessThen", kDefaultSkipLessThen);
  }
  // The byte threshold is not stored but derived from the position, so whatever changes one must
  // set the other, as setSkipLessThen does.
  s.nub = getSizeFromslidervalue(s.SkipLessThen);

  auto list = [&](const char* key, std::vector<std::string> fallback) {
    if (d.has(key)) {
      if (auto v = d.texts(key)) return std::move(*v);
      wrongType(key);
      return fallback;
    }
    d.setTexts(key, fallback);
    return fallback;
  };
  s.ignoreFileTypeList = list("ignoreFileTypeList", defaultIgnoreFileTypeList());
  s.ignoreFolderList = list("ignoreFolderList", defaultIgnoreFolderList());
  d.synchronize();
  // Swapped in as a whole at the end, so current() answers the old settings until every key has
  // been read.
  replace(s);
}

std::shared_ptr<const PreferenceSnapshot> ScanSettings::current() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

// Copy, change and swap happen under one lock, so two setters running at once cannot lose each
// other's field. change runs with the mutex held and must not call back into this object, since
// the mutex is not recursive.
template <typename F>
void ScanSettings::update(F&& change) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<PreferenceSnapshot>(*snapshot_);
  change(*next);
  snapshot_ = std::move(next);
}

// The setters change the snapshot in memory and leave the store alone.
void ScanSettings::setCheckSubDir(const std::string& v) { update([&](PreferenceSnapshot& s) { s.checkSubDir = v; }); }
void ScanSettings::setCheckHdn(const std::string& v) { update([&](PreferenceSnapshot& s) { s.checkHdn = v; }); }
void ScanSettings::setCheckPKG(const std::string& v) { update([&](PreferenceSnapshot& s) { s.checkPKG = v; }); }
void ScanSettings::setIgnoreFileTypeList(const std::vector<std::string>& v) {
  update([&](PreferenceSnapshot& s) { s.ignoreFileTypeList = v; });
}
void ScanSettings::setSkipLessThen(double position) {
  update([&](PreferenceSnapshot& s) {
    s.SkipLessThen = position;
    s.nub = getSizeFromslidervalue(position);
  });
}
void ScanSettings::setIgnoreFolderList(const std::vector<std::string>& v) {
  update([&](PreferenceSnapshot& s) { s.ignoreFolderList = v; });
}
void ScanSettings::replace(const PreferenceSnapshot& snapshot) {
  auto next = std::make_shared<PreferenceSnapshot>(snapshot);
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(next);
}

}  // namespace engine
