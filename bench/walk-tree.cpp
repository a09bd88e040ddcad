// The floor of a rescan: a plain walk that lists every folder and statx'es
// every entry, on one thread per core, and nothing else.
//
//   walk-tree [--threads=N] DIR              prints folders and files seen
//   walk-tree --change-every=K DIR           flips the last byte of every K-th
//                                            file (name order), size unchanged
#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A stack of folders shared by the worker threads. busy counts folders taken by pop and not yet
// given back by done; the walk is over only when jobs is empty and busy is 0, since a busy thread
// may still push subfolders.
struct Walk {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<std::string> jobs;
  unsigned busy = 0;
  std::atomic<uint64_t> folders{0}, files{0};

  void push(std::vector<std::string>& more) {
    if (more.empty()) return;
    {
      std::lock_guard lock(mutex);
      for (auto& m : more) jobs.push_back(std::move(m));
    }
    // Emptied so that the calling thread can reuse the vector for its next folder.
    more.clear();
    ready.notify_all();
  }
  bool pop(std::string& job) {
    std::unique_lock lock(mutex);
    // An empty stack alone is not the end: the thread sleeps until work arrives or the last busy
    // thread finishes.
    ready.wait(lock, [&] { return !jobs.empty() || busy == 0; });
    if (jobs.empty()) return false;
    job = std::move(jobs.back());
    jobs.pop_back();
    // Counted under the same lock that took the job, so no thread can see an empty stack and busy
    // at 0 while this folder is still to be read.
    ++busy;
    return true;
  }
  void done() {
    std::lock_guard lock(mutex);
    // The last thread out wakes all sleepers, whose pop then returns false.
    if (--busy == 0 && jobs.empty()) ready.notify_all();
  }

  // Counts one folder and appends its subfolders to sub. A folder that cannot be opened is passed
  // over, and a symbolic link is not entered.
  void folder(const std::string& path, std::vector<std::string>& sub) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
      // Once fdopendir succeeds, closedir closes the descriptor too; only on failure is it closed
      // here.
      close(fd);
      return;
    }
    folders.fetch_add(1, std::memory_order_relaxed);
    uint64_t n = 0;
    while (dirent* e = readdir(dir)) {
      // Skips "." and ".." but keeps names such as ".x" and "..x".
      if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
      struct statx st {};
      if (statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) continue;
      if (S_ISDIR(st.stx_mode)) sub.push_back(path + "/" + e->d_name);
      else ++n;
    }
    closedir(dir);
    files.fetch_add(n, std::memory_order_relaxed);
  }
};

int walk(const std::string& root, unsigned threads) {
  Walk w;
  w.jobs.push_back(root);
  auto work = [&] {
    std::string job;
    std::vector<std::string> sub;
    while (w.pop(job)) {
      w.folder(job, sub);
      // Subfolders are pushed before done is called; the other way round, busy could reach 0 with
      // the stack empty and the other threads would leave early.
      w.push(sub);
      w.done();
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works as well.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  std::printf("%llu folders, %llu files\n", static_cast<unsigned long long>(w.folders.load()),
              static_cast<unsigned long long>(w.files.load()));
  return 0;
}

// Deterministic: folders and names in byte order.
void changeEvery(const std::string& path, unsigned k, uint64_t& seen, uint64_t& changed) {
  // seen runs on through the recursion, so every K-th file is counted over the whole tree and not
  // per folder.
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (lstat((path + "/" + name).c_str(), &st) != 0) continue;
    // Empty files have no last byte to flip, so they are left out and not counted in seen.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size > 0)) entries.push_back({name, S_ISDIR(st.st_mode)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, isDir] : entries) {
    const std::string p = path + "/" + name;
    if (isDir) {
      changeEvery(p, k, seen, changed);
      continue;
    }
    // With K = 3, files 0, 3 and 6 are changed; the first file always has its turn.
    if (seen++ % k) continue;
    const int fd = open(p.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    char c;
    if (fd >= 0 && fstat(fd, &st) == 0 && pread(fd, &c, 1, st.st_size - 1) == 1) {
      // Flipping the lowest bit always gives a different byte, and a second run over the same tree
      // puts the old one back.
      c = static_cast<char>(c ^ 1);
      if (pwrite(fd, &c, 1, st.st_size - 1) == 1) ++changed;
    }
    if (fd >= 0) close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // One per processor this process may run on (taskset narrows it).
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned threads = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1;
  unsigned every = 0;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Text that is not a number gives 0 from atoi and is raised to 1.
    if (a.rfind("--threads=", 0) == 0) threads = static_cast<unsigned>(std::max(1, std::atoi(a.c_str() + 10)));
    else if (a.rfind("--change-every=", 0) == 0) every = static_cast<unsigned>(std::max(1, std::atoi(a.c_str() + 15)));
    else root = a;
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: walk-tree [--threads=N] [--change-every=K] DIR\n");
    return 2;
  }
  if (every) {
    uint64_t seen = 0, changed = 0;
    changeEvery(root, every, seen, changed);
    std::printf("changed %llu of %llu files\n", static_cast<unsigned long long>(changed),
                static_cast<unsigned long long>(seen));
    return 0;
  }
  return walk(root, threads);
}
