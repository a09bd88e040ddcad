// The walk: listed items, then the folders below them on a pool that grows
// while folders wait, each folder listed and examined by descriptor.
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "engine/Parallel.h"
#include "engine/ScanStages.h"
#include "platform/DirWalk.h"
#include "platform/FileFacts.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PseudoFs.h"
#include "platform/TypeClassifier.h"
#include "platform/UniqueFd.h"

namespace engine::detail {

namespace {

// An open folder its sub-folders are opened from, counted against the budget.
struct DirHandle {
  platform::UniqueFd fd;
  std::atomic<int>* open;
  DirHandle(platform::UniqueFd f, std::atomic<int>* counter) : fd(std::move(f)), open(counter) { open->fetch_add(1); }
  ~DirHandle() { open->fetch_sub(1); }
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;
};

struct FolderJob {
  uint32_t node;
  std::shared_ptr<DirHandle> parent;  // empty: open the folder by its path
};

// A LIFO of folder jobs shared by the walkers; keeps the set of open folders
// near the depth of the walk.
class JobStack {
 public:
  void push(FolderJob job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  // True when more jobs wait than walkers wait for them.
  bool pushAll(std::vector<FolderJob>& jobs) {
    if (jobs.empty()) return false;
    bool more;
    size_t wake;
    {
      std::lock_guard lock(mutex_);
      for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) jobs_.push_back(std::move(*it));
      more = jobs_.size() > idle_;
      // Only as many sleepers as there are new jobs: the rest would wake to
      // find the stack empty and fight for the lock on the way back.
      wake = std::min<size_t>(jobs.size(), idle_);
    }
    jobs.clear();
    for (size_t i = 0; i < wake; ++i) ready_.notify_one();
    return more;
  }
  // Ends the caller's last job, if any, and waits for the next one; false
  // once every walker is idle and nothing is left.
  bool next(FolderJob& job, bool finished) {
    std::unique_lock lock(mutex_);
    if (finished && --busy_ == 0 && jobs_.empty()) {
      lock.unlock();
      ready_.notify_all();
      return false;
    }
    if (jobs_.empty()) {
      ++idle_;
      ready_.wait(lock, [&] { return !jobs_.empty() || busy_ == 0; });
      --idle_;
      if (jobs_.empty()) return false;
    }
    job = std::move(jobs_.back());
    jobs_.pop_back();
    ++busy_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<FolderJob> jobs_;
  unsigned busy_ = 0;
  unsigned idle_ = 0;  // walkers waiting in next
};

class Walker {
 public:
  Walker(CandidateTable::Impl& t, const PreferenceSnapshot& p, const WalkOptions& o, ScanCounters& c,
         const std::atomic<bool>& s)
      : table_(t), prefs_(p), options_(o), counters_(c), stop_(s) {
    for (const auto& e : p.ignoreFileTypeList) ignoredExtensions_.insert(e);
    for (const auto& f : p.ignoreFolderList) {
      ignoredFolders_.insert(f);
      ignoredFolderNames_.insert(platform::lastPathComponent(f));
    }
    rlimit lim{};
    const rlim_t soft = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? lim.rlim_cur : 1024;
    handleBudget_ = static_cast<int>(std::clamp<rlim_t>(soft / 4, 16, 1024));
  }

  // The files left for the content pass; rethrows, on the caller's thread,
  // what made a walker give up.
  std::vector<uint32_t> run(const std::vector<std::string>& items);

 private:
  bool stopped() const { return stop_.load(std::memory_order_relaxed) || failed_.load(std::memory_order_relaxed); }
  void count(int64_t n = 1) { counters_.totalCount.fetch_add(n, std::memory_order_relaxed); }
  bool extensionIgnored(std::string_view name) const {
    if (ignoredExtensions_.empty()) return false;
    return ignoredExtensions_.count(platform::asciiLower(extensionOf(name))) > 0;
  }
  bool isMedia(std::string_view name) const {
    const auto fam = platform::classifyExtension(extensionOf(name));
    return fam.image || fam.audioVisual;
  }
  void setFacts(Node& n, const platform::FileFacts& f) {
    n.dataSize = f.dataSize;
    if (f.kind == platform::ItemKind::Regular) n.u.allocSize = f.allocatedSize;
    n.device = table_.devices.indexOf(f.device);
    n.inode = f.inode;
    n.modifiedNanos = f.modifiedNanos;
    n.changedNanos = f.changedNanos;
    n.flags |= detail::kFactsKnown;
    if (f.kind == platform::ItemKind::Regular) n.flags |= detail::kRegular;
    if (f.isFolderLike()) n.flags |= detail::kFolder;
    if (f.kind == platform::ItemKind::Package) n.flags |= detail::kPackage;
  }
  // The key of a byte sum below a folder; a sum cut short matches nothing.
  template <typename Path>
  Key summed(const platform::ContentSize& sum, std::string_view ext, const Path& path) {
    if (!sum.complete) table_.itemErrors.itemFailed(path, sum.error, "could not be read in full");
    return sizeKeyOf(sum, ext);
  }
  // A listed item whose facts could not be read is left out.
  void unexamined(const std::string& path) { table_.itemErrors.itemFailed(path, errno, "could not be examined"); }
  uint32_t listed(const std::string& path, uint32_t position, const platform::FileFacts& f) {
    const uint32_t id = table_.internListed(path, position);
    setFacts(table_.nodes[id], f);
    return id;
  }
  void store(uint32_t id, Key key) {
    Node& n = table_.nodes[id];
    n.key = key;
    n.flags |= detail::kInTable;
  }
  void pend(uint32_t id) {
    // A path listed twice is one node: read it once.
    if (table_.nodes[id].flags & detail::kPendingContent) return;
    table_.nodes[id].flags |= detail::kPendingContent | detail::kInTable;
    pending_.push_back(id);
  }
  // A folder listed twice is one node: walk it once.
  void addRoot(uint32_t id) {
    if (rootSet_.insert(id).second) roots_.push_back(id);
  }

  void listedDeep(const std::string& path, uint32_t position);
  void listedFlat(const std::string& path, uint32_t position);
  void listedPhoto(const std::string& path, uint32_t position);
  void walkFolders();
  bool folder(const FolderJob& job);  // true: more folders wait than walkers

  CandidateTable::Impl& table_;
  const PreferenceSnapshot& prefs_;
  const WalkOptions& options_;
  ScanCounters& counters_;
  const std::atomic<bool>& stop_;
  std::unordered_set<std::string> ignoredExtensions_;
  std::unordered_set<std::string> ignoredFolders_;
  std::unordered_set<std::string> ignoredFolderNames_;
  int handleBudget_;
  std::atomic<int> openHandles_{0};

  platform::PseudoFileSystemCache pseudo_;
  JobStack jobs_;
  std::vector<uint32_t> roots_;
  std::unordered_set<uint32_t> rootSet_;
  std::mutex pendingMutex_;
  std::vector<uint32_t> pending_;  // regular files keyed by content
  std::atomic<bool> failed_{false};
  std::mutex failureMutex_;
  std::string failure_;  // why a walker gave up
};

void Walker::listedDeep(const std::string& path, uint32_t position) {
  if (liesInIgnoredFolder(path, prefs_.ignoreFolderList)) {
    count();
    return;
  }
  const auto facts = platform::lstatFacts(path);
  if (!facts) return unexamined(path);
  const std::string name = platform::lastPathComponent(path);
  const std::string ext = platform::pathExtension(path);
  using platform::ItemKind;
  if (facts->kind == ItemKind::Package) {
    const uint32_t id = listed(path, position, *facts);
    store(id, extensionIgnored(name) ? uniqueKey()
                                     : summed(platform::contentSize(path, platform::SizeResource::Data), ext, path));
    count();
  } else if (facts->kind == ItemKind::Regular) {
    if (name[0] == '.') return;
    if (extensionIgnored(name)) {
      store(listed(path, position, *facts), uniqueKey());
      count();
      return;
    }
    if (prefs_.nub > static_cast<int64_t>(facts->allocatedSize)) return;
    pend(listed(path, position, *facts));
    count();
  } else if (facts->kind == ItemKind::Folder) {
    if (name[0] == '.') {
      store(listed(path, position, *facts), summed(platform::contentSize(path, platform::SizeResource::Allocated), ext, path));
      count();
    } else if (ext == "framework") {
      store(listed(path, position, *facts), summed(platform::contentSize(path, platform::SizeResource::Data), ext, path));
      count();
    } else {
      const uint32_t id = listed(path, position, *facts);
      table_.nodes[id].flags |= detail::kInTable;
      const size_t before = roots_.size();
      addRoot(id);
      if (options_.keepRootNodes && roots_.size() > before) table_.keptRoots.push_back(path);
    }
  }
}

void Walker::listedFlat(const std::string& path, uint32_t position) {
  if (options_.flatChecksIgnoredFolders && liesInIgnoredFolder(path, prefs_.ignoreFolderList)) {
    count();
    return;
  }
  const auto facts = platform::lstatFacts(path);
  if (!facts) return unexamined(path);
  if (facts->kind == platform::ItemKind::Regular) {
    if (platform::lastPathComponent(path)[0] == '.') return;
    pend(listed(path, position, *facts));
    count();
  } else if (facts->isFolderLike()) {
    store(listed(path, position, *facts),
          summed(platform::contentSize(path, platform::SizeResource::Allocated), platform::pathExtension(path), path));
    count();
  }
}

void Walker::listedPhoto(const std::string& path, uint32_t position) {
  const auto facts = platform::lstatFacts(path);
  if (!facts) return unexamined(path);
  const std::string name = platform::lastPathComponent(path);
  if (facts->kind == platform::ItemKind::Regular) {
    if (name[0] == '.') return;
    if (extensionIgnored(name)) {
      count();
      return;
    }
    if (static_cast<int64_t>(facts->allocatedSize) < prefs_.nub) return;
    pend(listed(path, position, *facts));
    count();
  } else if (facts->isFolderLike()) {
    addRoot(listed(path, position, *facts));
  }
}

std::vector<uint32_t> Walker::run(const std::vector<std::string>& items) {
  for (uint32_t i = 0; i < items.size() && !stopped(); ++i) {
    // What lies on /proc, /sys and the like is never examined.
    if (platform::isPseudoFileSystemPath(items[i])) {
      platform::logf("%s lies on a pseudo file system; not scanned", platform::displayText(items[i]).c_str());
      continue;
    }
    switch (options_.variant) {
      case WalkOptions::Variant::Deep: listedDeep(items[i], i); break;
      case WalkOptions::Variant::Flat: listedFlat(items[i], i); break;
      case WalkOptions::Variant::Photo: listedPhoto(items[i], i); break;
    }
  }
  walkFolders();
  if (failed_.load()) throw TableFull(failure_);
  if (stopped()) return {};
  return std::move(pending_);
}

void Walker::walkFolders() {
  if (roots_.empty()) return;
  // A folder listed twice is one node: walked once, not by two walkers at once.
  {
    std::unordered_set<uint32_t> seen;
    std::erase_if(roots_, [&](uint32_t node) { return !seen.insert(node).second; });
  }
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) jobs_.push(FolderJob{*it, nullptr});
  // The pool grows while folders wait for a walker, up to one per core: a
  // small tree is walked by few threads.
  const unsigned most = poolSize(options_.threads);
  std::atomic<unsigned> grown{1};
  growingPool(most, roots_.size() > 1, [&](auto&& grow) {
    FolderJob job;
    bool finished = false;
    while (jobs_.next(job, finished)) {
      finished = true;
      bool more = false;
      // A table that cannot grow ends the walk; the scan reports it.
      if (!stopped()) try {
          more = folder(job);
        } catch (const std::exception& e) {
          std::lock_guard lock(failureMutex_);
          if (!failed_.exchange(true)) failure_ = e.what();
        }
      job.parent.reset();
      // Grown only by a busy walker, so never after the last one went idle;
      // a full pool is not asked again, its lock would be taken per folder.
      if (more && grown.load(std::memory_order_relaxed) < most) {
        grown.fetch_add(1, std::memory_order_relaxed);
        grow();
      }
    }
  });
}

struct ChildRecord {
  uint32_t nameAt;  // in the listing
  platform::FileFacts facts;
  enum Type : uint8_t { F, D, FD } type;
};

bool Walker::folder(const FolderJob& job) {
  Node& self = table_.nodes[job.node];
  const bool photo = options_.variant == WalkOptions::Variant::Photo;
  const bool isRoot = self.role == Role::Listed;
  const bool countAfter = !photo && (isRoot || !options_.countFolderBeforeChildren);
  self.flags |= detail::kWalked;

  platform::UniqueFd opened;
  if (job.parent) {
    const std::string name(table_.nameOf(self));
    opened.reset(openat(job.parent->fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  } else {
    opened.reset(platform::openDirectoryDeep(table_.pathOf(job.node)));
  }
  if (!opened.valid()) {
    table_.itemErrors.itemFailed([&] { return table_.pathOf(job.node); }, errno, "could not be opened");
    self.flags |= detail::kListingFailed;
    if (countAfter) count();
    return false;
  }
  const int fd = opened.get();
  auto handle = std::make_shared<DirHandle>(std::move(opened), &openHandles_);

  platform::DirListing listing;
  if (!platform::listDirectory(fd, listing)) {
    table_.itemErrors.itemFailed([&] { return table_.pathOf(job.node); }, errno, "could not be listed");
    self.flags |= detail::kListingFailed;
  }
  std::vector<std::string> hiddenNames;
  std::vector<ChildRecord> children;
  children.reserve(listing.size());
  for (size_t i = 0; i < listing.size(); ++i) {
    const char* name = listing.name(i);
    const size_t len = std::strlen(name);
    if (len > 255) continue;
    if (!photo && std::strcmp(name, ".hidden") == 0) hiddenNames = platform::readHiddenNames(fd);
    auto facts = platform::lstatFactsAt(fd, name);
    if (!facts) {
      // Gone since the listing is fine; an item that cannot be examined
      // leaves the folder's contents uncompared.
      const int error = errno;
      if (error != ENOENT) self.flags |= detail::kListingFailed;
      table_.itemErrors.itemFailed([&] { return platform::joinPath(table_.pathOf(job.node), name); }, error,
                                   "could not be examined");
      continue;
    }
    // A mount point: the file system below may be a pseudo one.
    if (facts->device != table_.deviceOf(self) && facts->kind != platform::ItemKind::Other &&
        pseudo_.onPseudoAt(facts->device, fd, name))
      continue;
    ChildRecord rec{listing.starts[i], *facts, ChildRecord::F};
    using platform::ItemKind;
    if (photo) {
      if (!facts->isFolderLike() && facts->kind != ItemKind::Regular) continue;
      rec.type = facts->isFolderLike() ? ChildRecord::D : ChildRecord::F;
    } else if (facts->kind == ItemKind::Package) {
      rec.type = ChildRecord::FD;
    } else if (facts->kind == ItemKind::Folder) {
      rec.type = name[0] == '.' || extensionOf(name) == "framework" ? ChildRecord::FD : ChildRecord::D;
    } else if (facts->kind == ItemKind::Regular) {
      if (name[0] == '.') continue;
      rec.type = ChildRecord::F;
    } else {
      continue;
    }
    children.push_back(rec);
  }
  std::sort(children.begin(), children.end(), [&](const ChildRecord& a, const ChildRecord& b) {
    return std::strcmp(listing.names.data() + a.nameAt, listing.names.data() + b.nameAt) < 0;
  });

  // Decide each child's key, count and table entry before publishing them.
  struct Made {
    Key key;
    uint16_t flags = 0;
    bool walk = false;
  };
  std::vector<Made> made(children.size());
  // Counted here and added once: every walker adding to the one counter
  // for every child would fight over it.
  int64_t counted = 0;
  auto count = [&counted](int64_t n = 1) { counted += n; };
  std::vector<uint32_t> keep;  // children that become nodes
  keep.reserve(children.size());
  std::string selfPath;
  for (size_t i = 0; i < children.size(); ++i) {
    const ChildRecord& c = children[i];
    const char* name = listing.names.data() + c.nameAt;
    Made& m = made[i];
    const bool extIgnored = extensionIgnored(name);
    if (photo) {
      if (c.type == ChildRecord::D) {
        if (extIgnored) count();
        m.walk = true;
        keep.push_back(static_cast<uint32_t>(i));
      } else if (extIgnored) {
        count();
      } else if (static_cast<int64_t>(c.facts.allocatedSize) >= prefs_.nub && isMedia(name)) {
        m.flags = detail::kInTable | detail::kPendingContent;
        count();
        keep.push_back(static_cast<uint32_t>(i));
      }
      continue;
    }
    keep.push_back(static_cast<uint32_t>(i));
    switch (c.type) {
      case ChildRecord::F:
        if (extIgnored) m.key = uniqueKey();
        else m.flags |= detail::kPendingContent;
        count();
        break;
      case ChildRecord::D: {
        bool ignored = false;
        if (!ignoredFolders_.empty() && ignoredFolderNames_.count(name)) {
          if (selfPath.empty()) selfPath = table_.pathOf(job.node);
          ignored = ignoredFolders_.count(platform::joinPath(selfPath, name)) > 0;
        }
        if (ignored) {
          m.key = uniqueKey();
          count();
        } else {
          m.walk = true;
          if (options_.countFolderBeforeChildren) count();
        }
        break;
      }
      case ChildRecord::FD:
        if (prefs_.checkPKG != "y") {
          m.key = uniqueKey();  // the path key: it matches nothing
        } else if (extIgnored) {
          m.key = uniqueKey();
          count();
        } else {
          const auto sum = platform::contentSizeAt(fd, name, platform::SizeResource::Data);
          count(static_cast<int64_t>(sum.items));
          m.key = summed(sum, extensionOf(name), [&] { return platform::joinPath(table_.pathOf(job.node), name); });
        }
        break;
    }
    const bool hidden = name[0] == '.' || std::find(hiddenNames.begin(), hiddenNames.end(), name) != hiddenNames.end();
    if (hidden) m.flags |= detail::kHidden;
    const bool filtered = (hidden && prefs_.checkHdn != "y") || extIgnored ||
                          (c.facts.kind == platform::ItemKind::Regular &&
                           prefs_.nub > static_cast<int64_t>(c.facts.allocatedSize));
    if (!filtered) m.flags |= detail::kInTable;
  }

  std::vector<FolderJob> subJobs;
  std::vector<uint32_t> newPending;
  // Only the slots are taken under the table's lock; the nodes and names
  // are written outside it, each walker into its own slots.
  size_t nameBytes = 0;
  for (const uint32_t k : keep) nameBytes += std::strlen(listing.names.data() + children[k].nameAt);
  const bool oneBlock = nameBytes <= NameArena::kBlock;
  std::vector<uint32_t> nameAt;
  uint32_t first;
  {
    std::lock_guard lock(table_.mutex);
    first = static_cast<uint32_t>(table_.nodes.grow(keep.size()));
    if (oneBlock) {
      nameAt.push_back(table_.names.reserve(nameBytes));
    } else {
      nameAt.reserve(keep.size());
      for (const uint32_t k : keep) nameAt.push_back(table_.names.add(listing.names.data() + children[k].nameAt));
    }
  }
  uint32_t nextName = oneBlock ? nameAt[0] : 0;
  for (size_t k = 0; k < keep.size(); ++k) {
    const ChildRecord& c = children[keep[k]];
    const Made& m = made[keep[k]];
    const uint32_t id = first + static_cast<uint32_t>(k);
    Node& n = table_.nodes[id];
    n = Node{};
    n.parent = job.node;
    n.role = Role::Child;
    const char* name = listing.names.data() + c.nameAt;
    n.nameLen = static_cast<uint8_t>(std::strlen(name));
    if (oneBlock) {
      std::memcpy(table_.names.data(nextName), name, n.nameLen);
      n.name = nextName;
      nextName += n.nameLen;
    } else {
      n.name = nameAt[k];
    }
    setFacts(n, c.facts);
    n.key = m.key;
    n.flags |= m.flags;
    if (m.flags & detail::kPendingContent) newPending.push_back(id);
  }
  self.u.children = {first, static_cast<uint32_t>(keep.size())};
  if (keep.size() != listing.size()) self.flags |= detail::kLeftOut;
  if (!newPending.empty()) {
    std::lock_guard lock(pendingMutex_);
    pending_.insert(pending_.end(), newPending.begin(), newPending.end());
  }
  const bool shareHandle = openHandles_.load(std::memory_order_relaxed) < handleBudget_;
  for (size_t k = 0; k < keep.size(); ++k)
    if (made[keep[k]].walk) subJobs.push_back(FolderJob{first + static_cast<uint32_t>(k), shareHandle ? handle : nullptr});
  handle.reset();
  this->count(counted + (countAfter ? 1 : 0));
  return jobs_.pushAll(subJobs);
}

}  // namespace

std::vector<uint32_t> walk(CandidateTable::Impl& table, const std::vector<std::string>& items,
                           const PreferenceSnapshot& prefs, const WalkOptions& options, ScanCounters& counters,
                           const std::atomic<bool>& stop) {
  Walker walker(table, prefs, options, counters, stop);
  return walker.run(items);
}

}  // namespace engine::detail
