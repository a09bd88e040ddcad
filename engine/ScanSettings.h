#pragma once
// The scan preferences: stored forms, defaults, the snapshot the scan
// reads, and the size slider's mapping to bytes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"

namespace engine {

struct PreferenceSnapshot {
  std::string checkSubDir = "y";
  std::string checkHdn = "y";
  std::string checkPKG = "y";
  double SkipLessThen = 38.318217;
  int64_t nub = 102400;
  std::vector<std::string> ignoreFileTypeList;
  std::vector<std::string> ignoreFolderList;
  // Keep files' hashes across scans (the content cache); a file whose facts
  // changed is read again either way.
  bool useContentCache = true;
};

inline constexpr double kDefaultSkipLessThen = 38.318217;
const std::vector<std::string>& defaultIgnoreFileTypeList();
// The per-user application data folder ($XDG_DATA_HOME or ~/.local/share).
std::vector<std::string> defaultIgnoreFolderList();

// Slider position to the smallest candidate size in bytes; monotone, and kept
// inside the signed 64-bit range for any position.
int64_t getSizeFromslidervalue(double position);

// Holds the snapshot. The scan thread takes an immutable copy of the whole
// snapshot (current()); the preferences window replaces fields by swapping in
// a new copy, so a reader never sees a half-written field.
class ScanSettings {
 public:
  ScanSettings();

  // Takes a fresh snapshot from the store; writes defaults for missing keys
  // only, never corrects a stored value.
  void getAppSetting(platform::UserDefaults& defaults);

  std::shared_ptr<const PreferenceSnapshot> current() const;

  void setCheckSubDir(const std::string& value);
  void setCheckHdn(const std::string& value);
  void setCheckPKG(const std::string& value);
  void setIgnoreFileTypeList(const std::vector<std::string>& value);
  // The preferences window also moves the slider and edits ignored folders.
  void setSkipLessThen(double position);
  void setIgnoreFolderList(const std::vector<std::string>& value);
  void replace(const PreferenceSnapshot& snapshot);

 private:
  template <typename F>
  void update(F&& change);

  mutable std::mutex mutex_;
  std::shared_ptr<const PreferenceSnapshot> snapshot_;
};

}  // namespace engine
