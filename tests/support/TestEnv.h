#pragma once
// Every test program runs with a HOME and XDG folders of its own, so nothing
// touches the real user's files or settings.
#include <functional>
#include <string>

namespace testsupport {

// Creates a fresh temporary root and points HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_PICTURES_DIR-style folders into it.
// Also sets QT_QPA_PLATFORM=offscreen unless set. Returns the root.
std::string isolateEnvironment();

// Gives the offscreen platform a 1600 x 1000 screen instead of its 800 x 600
// default, for windows larger than that. Must run before QApplication exists;
// false when another platform was chosen.
bool useLargeOffscreenScreen();

// A temporary folder removed (recursively) on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Writes a file (creating parent folders) with the given bytes.
void writeFile(const std::string& path, const std::string& bytes);
void makeDirs(const std::string& path);
std::string readFile(const std::string& path);
// n bytes that no two seeds share, the same for one seed on every run.
std::string randomBytes(size_t n, unsigned seed);
void removeTree(const std::string& path);

// Returns once the clock the kernel stamps files with has moved past every
// time stamp made so far: a file made next is seen as newer than those
// before it (birth, change and modification times alike).
void waitForNextFileTime();
// writeFile, then waitForNextFileTime: files written one after another
// are ordered by their times.
void writeFileInOrder(const std::string& path, const std::string& bytes);

// Runs fn in a child process without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
// (root reads everything otherwise) and returns the child's exit status
// (fn's result), or -1 when the child could not run.
int runWithoutFileCapabilities(const std::function<int()>& fn);

}  // namespace testsupport
