// Writes a deterministic duplicate-finder benchmark tree: nested folders,
// heavy-tailed file sizes, duplicate files, whole folders duplicated with
// renamed files, and same-size files that differ only in their first or last
// byte. The same arguments always give the same tree, byte for byte.
//
//   make-corpus --files=N --out=DIR [--seed=S] [--total-bytes=B]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: tiny, fast, and the same everywhere (std::mt19937's
// distributions are not portable across standard libraries).
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  uint64_t below(uint64_t n) { return n ? next() % n : 0; }
  // Standard normal by Box-Muller.
  double normal() {
    double u1 = uniform();
    if (u1 < 1e-300) u1 = 1e-300;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * uniform());
  }
};

enum class Change : uint8_t { None, FirstByte, LastByte };

struct Content {
  uint64_t seed;
  uint64_t size;
  Change change;
};

struct Folder {
  int parent;  // -1 for the root
  std::string name;
  std::vector<int> children;
  std::vector<int> files;
};

struct File {
  int folder;
  std::string name;
  Content content;
};

const char* const kExtensions[] = {"jpg", "png", "txt", "pdf", "mp4", "mp3", "zip", "bin", "dat", "doc", "csv", "json"};

std::string numbered(const char* prefix, uint64_t n, const char* ext) {
  char buf[64];
  if (ext && *ext) std::snprintf(buf, sizeof buf, "%s%07llu.%s", prefix, static_cast<unsigned long long>(n), ext);
  else std::snprintf(buf, sizeof buf, "%s%05llu", prefix, static_cast<unsigned long long>(n));
  return buf;
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "make-corpus: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void writeContent(const std::string& path, const Content& c, std::vector<unsigned char>& buf) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die("cannot create " + path);
  Rng r(c.seed);
  uint64_t left = c.size;
  uint64_t offset = 0;
  while (left > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t v = r.next();
      std::memcpy(buf.data() + i, &v, std::min<size_t>(8, n - i));
    }
    if (c.change == Change::FirstByte && offset == 0) buf[0] ^= 0xFF;
    if (c.change == Change::LastByte && left == n) buf[n - 1] ^= 0xFF;
    size_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(fd, buf.data() + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        die("cannot write " + path);
      }
      done += static_cast<size_t>(w);
    }
    left -= n;
    offset += n;
  }
  if (::close(fd) != 0) die("cannot close " + path);
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
  uint64_t fileCount = 10000;
  uint64_t seed = 20261218;
  uint64_t totalBytes = 0;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (startsWith(a, "--files=")) fileCount = std::strtoull(a.c_str() + 8, nullptr, 10);
    else if (startsWith(a, "--seed=")) seed = std::strtoull(a.c_str() + 7, nullptr, 10);
    else if (startsWith(a, "--total-bytes=")) totalBytes = std::strtoull(a.c_str() + 14, nullptr, 10);
    else if (startsWith(a, "--out=")) out = a.substr(6);
    else {
      std::fprintf(stderr, "usage: make-corpus --files=N --out=DIR [--seed=S] [--total-bytes=B]\n");
      return 2;
    }
  }
  if (out.empty() || fileCount == 0) {
    std::fprintf(stderr, "usage: make-corpus --files=N --out=DIR [--seed=S] [--total-bytes=B]\n");
    return 2;
  }
  // About 32 KiB a file on average (100,000 files are some 3 GiB), capped so
  // that the largest trees still fit a hot page cache.
  if (totalBytes == 0) totalBytes = std::min<uint64_t>(fileCount * 32768ull, 8ull << 30);

  Rng rng(seed);

  // Folders: a random recursive tree with long chains mixed in, so that both
  // wide and deep paths occur.
  std::vector<Folder> folders;
  folders.push_back({-1, "", {}, {}});
  const uint64_t folderCount = std::max<uint64_t>(2, fileCount / 24);
  for (uint64_t i = 1; i < folderCount; ++i) {
    const int n = static_cast<int>(folders.size());
    const int parent = rng.uniform() < 0.35 ? n - 1 : static_cast<int>(rng.below(static_cast<uint64_t>(n)));
    folders.push_back({parent, numbered("dir", i, nullptr), {}, {}});
    folders[static_cast<size_t>(parent)].children.push_back(n);
  }

  // Sizes: log-normal (a heavy tail of large media files over many small
  // ones), scaled to the requested total.
  const uint64_t folderCopyBudget = fileCount / 12;
  const uint64_t baseCount = fileCount - folderCopyBudget;
  std::vector<double> raw(baseCount);
  double rawSum = 0;
  for (auto& s : raw) {
    s = std::exp(8.3 + 2.0 * rng.normal());  // median about 4 KB
    s = std::min(s, 512.0 * 1024 * 1024);
    rawSum += s;
  }
  const double scale = static_cast<double>(totalBytes) * 0.92 / rawSum;

  std::vector<File> files;
  files.reserve(fileCount);
  uint64_t contentSeed = seed * 1000003ull;
  for (uint64_t i = 0; i < baseCount; ++i) {
    const int folder = static_cast<int>(rng.below(folders.size()));
    const char* ext = kExtensions[rng.below(sizeof kExtensions / sizeof *kExtensions)];
    Content c{++contentSeed, std::max<uint64_t>(1, static_cast<uint64_t>(raw[i] * scale)), Change::None};
    const double pick = rng.uniform();
    if (!files.empty()) {
      const File& other = files[rng.below(files.size())];
      if (pick < 0.18) {
        c = other.content;  // an exact duplicate
      } else if (pick < 0.21) {
        c = {other.content.seed, other.content.size, other.content.change == Change::FirstByte ? Change::None : Change::FirstByte};
      } else if (pick < 0.24) {
        c = {other.content.seed, other.content.size, other.content.change == Change::LastByte ? Change::None : Change::LastByte};
      } else if (pick < 0.30) {
        c.size = other.content.size;  // same size, other content
      }
    }
    files.push_back({folder, numbered("file", i, ext), c});
    folders[static_cast<size_t>(folder)].files.push_back(static_cast<int>(files.size() - 1));
  }

  // Whole folders duplicated elsewhere, every file renamed: only a folder key
  // that ignores names can find them.
  auto subtreeFiles = [&](int root) {
    uint64_t n = 0;
    std::vector<int> stack{root};
    while (!stack.empty()) {
      const int f = stack.back();
      stack.pop_back();
      n += folders[static_cast<size_t>(f)].files.size();
      for (int c : folders[static_cast<size_t>(f)].children) stack.push_back(c);
    }
    return n;
  };
  auto inside = [&](int f, int root) {
    for (; f >= 0; f = folders[static_cast<size_t>(f)].parent)
      if (f == root) return true;
    return false;
  };
  const int originalFolders = static_cast<int>(folders.size());
  // A folder that was copied takes nothing new, or its copy would differ.
  std::vector<bool> frozen(folders.size(), false);
  auto freeze = [&](int root) {
    std::vector<int> stack{root};
    while (!stack.empty()) {
      const int f = stack.back();
      stack.pop_back();
      if (f < originalFolders) frozen[static_cast<size_t>(f)] = true;
      for (int c : folders[static_cast<size_t>(f)].children) stack.push_back(c);
    }
  };
  uint64_t copies = 0;
  for (int attempt = 0; files.size() < fileCount && attempt < 100000; ++attempt) {
    const int src = 1 + static_cast<int>(rng.below(static_cast<uint64_t>(originalFolders - 1)));
    const uint64_t n = subtreeFiles(src);
    if (n < 2 || n > 200 || n > fileCount - files.size()) continue;
    int dest = -1;
    for (int tries = 0; tries < 50 && dest < 0; ++tries) {
      const int d = static_cast<int>(rng.below(static_cast<uint64_t>(originalFolders)));
      if (!frozen[static_cast<size_t>(d)] && !inside(d, src)) dest = d;
    }
    if (dest < 0) continue;
    freeze(src);
    ++copies;
    // Copy src's subtree below dest, breadth first.
    std::vector<std::pair<int, int>> queue{{src, dest}};
    bool top = true;
    for (size_t q = 0; q < queue.size(); ++q) {
      const auto [from, under] = queue[q];
      const int made = static_cast<int>(folders.size());
      folders.push_back({under, top ? numbered("copy", copies, nullptr) : "sub" + folders[static_cast<size_t>(from)].name, {}, {}});
      folders[static_cast<size_t>(under)].children.push_back(made);
      top = false;
      for (int fi : std::vector<int>(folders[static_cast<size_t>(from)].files)) {
        File f = files[static_cast<size_t>(fi)];
        f.folder = made;
        f.name = "renamed-" + f.name;
        files.push_back(f);
        folders[static_cast<size_t>(made)].files.push_back(static_cast<int>(files.size() - 1));
      }
      for (int c : std::vector<int>(folders[static_cast<size_t>(from)].children)) queue.push_back({c, made});
    }
  }
  // Top up with unique files if the folder copies fell short.
  while (files.size() < fileCount) {
    const int folder = static_cast<int>(rng.below(folders.size()));
    files.push_back({folder, numbered("extra", files.size(), "dat"), {++contentSeed, 1 + rng.below(65536), Change::None}});
    folders[static_cast<size_t>(folder)].files.push_back(static_cast<int>(files.size() - 1));
  }

  // Write it out. Folder paths are built from the parents, which always come
  // before their children.
  std::vector<std::string> paths(folders.size());
  paths[0] = out;
  if (::mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) die("cannot create " + out);
  for (size_t i = 1; i < folders.size(); ++i) {
    paths[i] = paths[static_cast<size_t>(folders[i].parent)] + "/" + folders[i].name;
    if (::mkdir(paths[i].c_str(), 0755) != 0 && errno != EEXIST) die("cannot create " + paths[i]);
  }
  std::vector<unsigned char> buf(1 << 20);
  uint64_t written = 0;
  for (const File& f : files) {
    writeContent(paths[static_cast<size_t>(f.folder)] + "/" + f.name, f.content, buf);
    written += f.content.size;
  }
  std::printf("%zu files, %zu folders (%llu duplicated folder trees), %llu bytes in %s\n", files.size(), folders.size(),
              static_cast<unsigned long long>(copies), static_cast<unsigned long long>(written), out.c_str());
  return 0;
}
