// Removal throughput on a generated tree: groups of a kept file and its
// copies spread over nested folders, every copy selected, then Permanent
// Delete (with its byte comparison) or Move to Trash through the real
// Remover, and the model update after it.
//
//   bench_removal --root=DIR [--copies=N] [--bytes=B] [--big=G] [--method=delete|trash|both] [--floor]
//
// --floor adds the same changes made by path without any check, the least
// any tool pays on that file system.
// DIR must not exist or be empty; the trash, the journal and the lock live
// inside it, so the run touches nothing of the user's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "platform/FileFacts.h"
#include "removal/Remover.h"

namespace {

struct QuietHost : removal::NullRemovalHost {};

void makeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

void writeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

engine::FileIdentity identityOf(const std::string& path) {
  auto facts = platform::lstatFacts(path);
  return facts ? engine::FileIdentity::of(*facts) : engine::FileIdentity{};
}

// A folder of about 100 files, three to six folders down, as a home tree.
std::string folderFor(const std::string& top, size_t index, std::mt19937_64& rng) {
  const size_t folder = index / 100;
  std::string path = top;
  const int depth = 3 + static_cast<int>(rng() % 4);
  size_t n = folder;
  for (int d = 0; d < depth; ++d) {
    path += "/d" + std::to_string(n % 7);
    n /= 7;
  }
  return path + "/f" + std::to_string(folder);
}

// Groups of one kept file and one copy (plus one group of `big` copies),
// the copies in other folders than their kept files; every copy selected.
void build(engine::ScanState& state, const std::string& root, size_t copies, size_t bytes, size_t big) {
  std::mt19937_64 rng(42);
  std::string content(bytes, '\0');
  auto addGroup = [&](const std::vector<std::string>& paths) {
    auto g = std::make_shared<engine::duplicates>();
    for (size_t i = 0; i < paths.size(); ++i) {
      auto c = engine::duplicateFile::initWithURL(paths[i], 1000.0 + static_cast<double>(i));
      c->seen = identityOf(paths[i]);
      g->listAll.push_back(c);
      if (i) state.duplicateSelectedArray.push_back(c);
    }
    g->sizeFile = static_cast<int64_t>(bytes);
    g->original = paths.front();
    g->matchedBy = engine::MatchedBy::Content;
    state.duplicateMainArray.push_back(g);
    state.duplicateDisplayArray.push_back(g);
    state.counters.totalDuplicateCount += g->listAll.size();
    state.counters.wastedSpaceDuplicates += bytes * g->listAll.size();
  };
  std::string lastFolder;
  const size_t pairs = copies > big ? copies - big : 0;
  for (size_t i = 0; i < pairs; ++i) {
    for (auto& ch : content) ch = static_cast<char>(rng());
    std::vector<std::string> paths;
    for (const char* side : {"kept", "copies"}) {
      std::mt19937_64 place(i / 100);
      const std::string folder = folderFor(root + "/tree/" + side, i, place);
      if (folder != lastFolder) makeDirs(folder);
      paths.push_back(folder + "/file" + std::to_string(i) + ".dat");
      writeFile(paths.back(), content);
    }
    lastFolder.clear();
    addGroup(paths);
  }
  if (big) {
    for (auto& ch : content) ch = static_cast<char>(rng());
    std::vector<std::string> paths;
    makeDirs(root + "/tree/big");
    for (size_t i = 0; i <= big; ++i) {
      paths.push_back(root + "/tree/big/same" + std::to_string(i) + ".dat");
      writeFile(paths.back(), content);
    }
    addGroup(paths);
  }
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int runOne(const std::string& root, removal::RemovalMethod method, size_t copies, size_t bytes, size_t big) {
  const char* label = method == removal::RemovalMethod::PermanentDelete ? "delete" : "trash";
  engine::ScanState state;
  QuietHost host;
  auto t0 = std::chrono::steady_clock::now();
  build(state, root, copies, bytes, big);
  std::fprintf(stderr, "%s: %zu copies of %zu bytes written in %.1f s\n", label, copies, bytes, seconds(t0));
  ::sync();

  removal::Remover remover(state, host);
  // The run's own thread: its processor time, and how often it waited
  // (for the workers, or for a disk) or was put aside for other work.
  auto threadUse = [] {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return u;
  };
  const rusage before = threadUse();
  t0 = std::chrono::steady_clock::now();
  remover.perform(method);
  const double acted = seconds(t0);
  const rusage after = threadUse();
  auto cpu = [](const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  size_t removed = 0;
  for (const auto& o : remover.outcomes()) removed += o.removed();
  if (!remover.refusal().empty()) std::fprintf(stderr, "refused: %s\n", remover.refusal().c_str());
  for (const auto& o : remover.failures()) {
    std::fprintf(stderr, "first failure: %s: %s\n", o.path.c_str(), o.reason.c_str());
    break;
  }
  t0 = std::chrono::steady_clock::now();
  remover.refreshAndReload();
  const double refreshed = seconds(t0);
  std::printf("%-7s copies=%zu removed=%zu  %.2f s  %.0f /s  (%.1f us each)  refreshAndReload %.1f ms\n", label,
              copies, removed, acted, removed / acted, acted * 1e6 / static_cast<double>(copies), refreshed * 1e3);
  std::printf("        the run's thread: %.2f s of processor, %ld waits, %ld times put aside\n", cpu(after) - cpu(before),
              after.ru_nvcsw - before.ru_nvcsw, after.ru_nivcsw - before.ru_nivcsw);
  std::fflush(stdout);
  return removed == copies ? 0 : 1;
}

// What any tool pays for the same changes made one at a time, by path,
// without a check: an unlink per copy, or a record written and a rename into
// a trash folder per copy.
void floorRun(const std::string& root, bool del, size_t copies, size_t bytes) {
  engine::ScanState state;
  build(state, root, copies, bytes, 0);
  ::sync();
  const std::string files = root + "/floor-trash/files", info = root + "/floor-trash/info";
  makeDirs(files);
  makeDirs(info);
  const auto t0 = std::chrono::steady_clock::now();
  size_t n = 0;
  for (const auto& c : state.duplicateSelectedArray) {
    if (del) {
      if (::unlink(c->urlFile.c_str()) != 0) continue;
    } else {
      const std::string name = "file" + std::to_string(n) + ".dat";
      const int fd = ::open((info + "/" + name + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) continue;
      const std::string record = "[Trash Info]\nPath=" + c->urlFile + "\nDeletionDate=2026-01-01T00:00:00\n";
      if (::write(fd, record.data(), record.size()) < 0) std::perror("write");
      ::close(fd);
      if (::rename(c->urlFile.c_str(), (files + "/" + name).c_str()) != 0) continue;
    }
    ++n;
  }
  const double took = seconds(t0);
  std::printf("%-7s floor: %zu plain %s by path, no checks  %.2f s  %.0f /s\n", del ? "delete" : "trash", n,
              del ? "unlinks" : "record writes and renames", took, n / took);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, method = "both";
  size_t copies = 100000, bytes = 2048, big = 0;
  bool floor = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* key) -> const char* {
      const size_t n = std::strlen(key);
      return a.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--root=")) root = v;
    else if (const char* v = value("--copies=")) copies = std::strtoull(v, nullptr, 10);
    else if (const char* v = value("--bytes=")) bytes = std::strtoull(v, nullptr, 10);
    else if (const char* v = value("--big=")) big = std::strtoull(v, nullptr, 10);
    else if (const char* v = value("--method=")) method = v;
    else if (a == "--floor") floor = true;
    else {
      std::fprintf(stderr, "usage: bench_removal --root=DIR [--copies=N] [--bytes=B] [--big=G] [--method=delete|trash|both] [--floor]\n");
      return 2;
    }
  }
  if (root.empty() || root[0] != '/') {
    std::fprintf(stderr, "bench_removal: --root=DIR (absolute) is needed\n");
    return 2;
  }
  makeDirs(root);
  // Trash, journal and lock inside the bench folder.
  for (const auto& [name, sub] : {std::pair{"HOME", "/home"}, {"XDG_DATA_HOME", "/home/data"},
                                  {"XDG_STATE_HOME", "/home/state"}, {"XDG_RUNTIME_DIR", "/home/run"},
                                  {"XDG_CONFIG_HOME", "/home/config"}, {"XDG_CACHE_HOME", "/home/cache"}}) {
    makeDirs(root + sub);
    ::chmod((root + sub).c_str(), 0700);
    ::setenv(name, (root + sub).c_str(), 1);
  }
  int rc = 0;
  for (auto m : {removal::RemovalMethod::PermanentDelete, removal::RemovalMethod::MoveToTrash}) {
    const bool del = m == removal::RemovalMethod::PermanentDelete;
    if (method != "both" && method != (del ? "delete" : "trash")) continue;
    const std::string clear = "rm -rf '" + root + "/tree' '" + root + "/home/data/Trash' '" + root + "/floor-trash'";
    std::system(clear.c_str());
    rc |= runOne(root, m, copies, bytes, big);
    if (floor) {
      std::system(clear.c_str());
      floorRun(root, del, copies, bytes);
    }
  }
  std::system(("rm -rf '" + root + "/tree' '" + root + "/home/data/Trash' '" + root + "/floor-trash'").c_str());
  return rc;
}
