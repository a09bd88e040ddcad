/*
 * Gives tests throwaway folders, a private environment and small file helpers. The two environment
 * functions set variables for the whole process, so they must run before the code that reads them,
 * such as the QApplication constructor. Their folders are removed when the program exits, while a
 * TempDir removes its own tree when it is destroyed; both go through removeTree. The remaining
 * helpers run a function with fewer privileges and keep file times in order.
 */
#include "support/TestEnv.h"

#include <random>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace fs = std::filesystem;

namespace {
std::string makeTemp(const char* prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer, which
  // then holds the final path.
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  return buf.data();
}

// Each test program makes its temporary roots once; they go when it exits,
// but not when a forked child does.
void removeAtExit(const std::string& path) {
  static std::vector<std::string> roots;
  static const pid_t owner = ::getpid();
  // Registers the handler once, on the first path. The list is constructed before the
  // registration, so at exit the handler runs before the list is destroyed.
  if (roots.empty())
    std::atexit([] {
      if (::getpid() != owner) return;
      for (const auto& root : roots) removeTree(root);
    });
  roots.push_back(path);
}
}  // namespace

std::string isolateEnvironment() {
  const std::string root = makeTemp("twinsweep-test-home-");
  removeAtExit(root);
  const std::string home = root + "/home";
  for (const char* sub : {"/home", "/home/.config", "/home/.local/share", "/home/.cache", "/home/Pictures", "/runtime"})
    fs::create_directories(root + sub);
  // The XDG base directory specification requires the runtime folder to be accessible to its owner
  // alone, whatever the umask left.
  fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("XDG_PICTURES_DIR", (home + "/Pictures").c_str(), 1);
  // The last argument 0 keeps a platform the caller has already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return root;
}

bool useLargeOffscreenScreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // The comparison is with the whole value, so a second call, which finds the
  // offscreen:configfile= form set below, returns false and changes nothing.
  if (platform && std::string(platform) != "offscreen") return false;
  const std::string folder = makeTemp("twinsweep-screen-");
  removeAtExit(folder);
  const std::string config = folder + "/screens.json";
  writeFile(config,
            R"({"screens":[{"name":"big","x":0,"y":0,"width":1600,"height":1000,)"
            R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  return true;
}

TempDir::TempDir() : path_(makeTemp("twinsweep-tree-")) {}
TempDir::~TempDir() { removeTree(path_); }

void makeDirs(const std::string& path) { fs::create_directories(path); }

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void removeTree(const std::string& path) {
  std::error_code ec;
  // Restore permissions a test may have taken away, so the tree can go.
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignore;
    // is_directory follows links, so links are excluded here; otherwise the permissions of a
    // folder outside the tree could change. Access is restored before the iterator's next step
    // opens the folder.
    if (it->is_directory(ignore) && !it->is_symlink(ignore))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignore);
  }
  fs::remove_all(path, ec);
}

// Works in a forked child because dropped capabilities could not be regained here. The result
// passes through an exit status, so only its low 8 bits survive: 256 comes back as 0.
int runWithoutFileCapabilities(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capability bits over two structures of 32 bits each. Reading the
    // current sets first leaves the other capabilities as they were.
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) _exit(120);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      // The capability number picks the structure and the bit: CAP_DAC_OVERRIDE is 1, so it clears
      // bit 1 of the first one.
      data[cap / 32].effective &= ~(1u << (cap % 32));
      data[cap / 32].permitted &= ~(1u << (cap % 32));
      data[cap / 32].inheritable &= ~(1u << (cap % 32));
    }
    if (syscall(SYS_capset, &header, data) != 0) _exit(121);
    // _exit keeps the child from running the test program's exit handlers and static destructors.
    _exit(fn() & 0xff);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The standard fixes the output of mt19937, so the same seed and length give the same bytes on
// each run.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

void waitForNextFileTime() {
  // File times come from the coarse clock, or from the fine one where the
  // file system asks for it: past the fine clock's reading now, the coarse
  // one is past both.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  for (;;) {
    timespec coarse{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
    // The comparison is strict, since an equal reading could still match the time of a file just
    // written.
    if (coarse.tv_sec > now.tv_sec || (coarse.tv_sec == now.tv_sec && coarse.tv_nsec > now.tv_nsec)) return;
    ::usleep(500);
  }
}

// Waiting after the write gives the next file a later time, so tests can rely on which one is
// older.
void writeFileInOrder(const std::string& path, const std::string& bytes) {
  writeFile(path, bytes);
  waitForNextFileTime();
}

}  // namespace testsupport
