#include "engine/ScanCore.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <limits>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "engine/CandidateTableImpl.h"
#include "engine/ContentKeys.h"
#include "platform/ContentCache.h"
#include "platform/Digest.h"
#include "platform/DirWalk.h"
#include "platform/FileBatch.h"
#include "platform/FileFacts.h"
#include "platform/Log.h"
#include "platform/PseudoFs.h"
#include "platform/Md5Lanes.h"
#include "platform/PageBuffer.h"
#include "platform/Paths.h"
#include "platform/TypeClassifier.h"

namespace engine {

using detail::Key;
using detail::KeyForm;
using detail::kNoNode;
using detail::Node;
using detail::Role;

// ---------------------------------------------------------------------------
// The table

CandidateTable::CandidateTable() : impl_(std::make_unique<Impl>()) {}
CandidateTable::~CandidateTable() = default;
size_t CandidateTable::size() const { return impl_->inTable; }
void CandidateTable::clear() { impl_->clear(); }
const std::vector<std::string>& CandidateTable::keptRoots() const { return impl_->keptRoots; }

void CandidateTable::Impl::clear() {
  nodes.clear();
  names.clear();
  chainChildren.clear();
  listedIndex.clear();
  keptRoots.clear();
  created.clear();
  created.shrink_to_fit();
  overlapping = false;
  inTable = 0;
  nodes.grow(1);  // "/"
  nodes[0] = Node{};
  nodes[0].role = Role::Ancestor;
}

std::string CandidateTable::Impl::pathOf(uint32_t node) const {
  if (node == 0) return "/";
  std::vector<uint32_t> chain;
  size_t length = 0;
  for (uint32_t n = node; n != 0 && n != kNoNode; n = nodes[n].parent) {
    chain.push_back(n);
    length += nodes[n].nameLen + 1;
  }
  std::string out;
  out.reserve(length);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += '/';
    out.append(nameOf(nodes[*it]));
  }
  return out;
}

uint32_t CandidateTable::Impl::internListed(const std::string& path, uint32_t listPosition) {
  uint32_t at = 0;
  // "/" holds every other listed item.
  bool existed = path != "/" || !listedIndex.empty();
  size_t pos = 1;
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    if (nodes[at].role == Role::Listed) overlapping = true;  // inside an earlier listed item
    auto key = std::make_pair(at, part);
    auto found = chainChildren.find(key);
    if (found != chainChildren.end()) {
      at = found->second;
      continue;
    }
    existed = false;
    const uint32_t made = static_cast<uint32_t>(nodes.grow(1));
    Node& n = nodes[made];
    n = Node{};
    n.parent = at;
    n.role = Role::Ancestor;
    n.nameLen = static_cast<uint8_t>(std::min<size_t>(part.size(), 255));
    n.name = names.add(std::string_view(part).substr(0, n.nameLen));
    chainChildren.emplace(std::move(key), made);
    at = made;
  }
  // The same path again, or a folder above an earlier listed item.
  if (existed) overlapping = true;
  nodes[at].role = Role::Listed;
  listedIndex[at] = listPosition;
  return at;
}

// ---------------------------------------------------------------------------
// Keys

namespace {

void hexToDigest(std::string_view hex, std::array<uint8_t, 16>& out) {
  auto nibble = [](char c) -> uint8_t { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  for (size_t i = 0; i < 16 && 2 * i + 1 < hex.size(); ++i)
    out[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
}

Key uniqueKey() {
  Key k;
  k.form = KeyForm::Unique;
  return k;
}

Key digestKey(KeyForm form, std::string_view hex) {
  Key k;
  k.form = form;
  hexToDigest(hex, k.digest);
  return k;
}

Key fileKey(const platform::Md5Digest& digest) {
  Key k;
  k.form = KeyForm::File;
  k.digest = digest;
  return k;
}

Key sizeKeyOf(const platform::ContentSize& sum, std::string_view extension) {
  // A partial sum compares nothing.
  if (!sum.complete) return uniqueKey();
  std::string text = std::to_string(static_cast<int64_t>(sum.bytes));
  text.append(extension);
  return digestKey(KeyForm::Size, platform::md5Hex(text));
}

std::string_view extensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

unsigned workerCount(const WalkOptions& o) { return detail::poolSize(o.threads); }

using detail::parallelFor;

struct DirHandle {
  int fd;
  std::atomic<int>* open;
  DirHandle(int f, std::atomic<int>* counter) : fd(f), open(counter) { open->fetch_add(1); }
  ~DirHandle() {
    close(fd);
    open->fetch_sub(1);
  }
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
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }
  // True when more jobs wait than walkers wait for them.
  bool pushAll(std::vector<FolderJob>& jobs) {
    if (jobs.empty()) return false;
    bool more;
    {
      std::lock_guard lock(mutex_);
      for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) jobs_.push_back(std::move(*it));
      more = jobs_.size() > idle_;
    }
    jobs.clear();
    ready_.notify_all();
    return more;
  }
  // Waits for a job; false once every walker is idle and nothing is left.
  bool pop(FolderJob& job) {
    std::unique_lock lock(mutex_);
    ++idle_;
    ready_.wait(lock, [&] { return !jobs_.empty() || busy_ == 0; });
    --idle_;
    if (jobs_.empty()) return false;
    job = std::move(jobs_.back());
    jobs_.pop_back();
    ++busy_;
    return true;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--busy_ == 0 && jobs_.empty()) ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<FolderJob> jobs_;
  unsigned busy_ = 0;
  unsigned idle_ = 0;  // walkers waiting in pop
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

  void run(const std::vector<std::string>& items);

 private:
  bool stopped() const { return stop_.load(std::memory_order_relaxed); }
  void count(int64_t n = 1) { counters_.totalCount.fetch_add(n, std::memory_order_relaxed); }
  bool extensionIgnored(std::string_view name) const {
    return ignoredExtensions_.count(platform::asciiLower(extensionOf(name))) > 0;
  }
  bool isMedia(std::string_view name) const {
    const auto fam = platform::classifyExtension(extensionOf(name));
    return fam.image || fam.audioVisual;
  }
  void setFacts(Node& n, const platform::FileFacts& f) {
    n.dataSize = f.dataSize;
    n.allocSize = f.allocatedSize;
    n.device = f.device;
    n.inode = f.inode;
    n.modifiedNanos = f.modifiedNanos;
    n.changedNanos = f.changedNanos;
    n.flags |= detail::kFactsKnown;
    if (f.kind == platform::ItemKind::Regular) n.flags |= detail::kRegular;
    if (f.isFolderLike()) n.flags |= detail::kFolder;
    if (f.kind == platform::ItemKind::Package) n.flags |= detail::kPackage;
  }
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
  void makeContentKeys();
  void makeFolderKeys();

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
};

void Walker::listedDeep(const std::string& path, uint32_t position) {
  if (liesInIgnoredFolder(path, prefs_.ignoreFolderList)) {
    count();
    return;
  }
  const auto facts = platform::lstatFacts(path);
  if (!facts) return;
  const std::string name = platform::lastPathComponent(path);
  const std::string ext = platform::pathExtension(path);
  using platform::ItemKind;
  if (facts->kind == ItemKind::Package) {
    const uint32_t id = listed(path, position, *facts);
    store(id, extensionIgnored(name) ? uniqueKey()
                                     : sizeKeyOf(platform::contentSize(path, platform::SizeResource::Data), ext));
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
      store(listed(path, position, *facts), sizeKeyOf(platform::contentSize(path, platform::SizeResource::Allocated), ext));
      count();
    } else if (ext == "framework") {
      store(listed(path, position, *facts), sizeKeyOf(platform::contentSize(path, platform::SizeResource::Data), ext));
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
  if (!facts) return;
  if (facts->kind == platform::ItemKind::Regular) {
    if (platform::lastPathComponent(path)[0] == '.') return;
    pend(listed(path, position, *facts));
    count();
  } else if (facts->isFolderLike()) {
    store(listed(path, position, *facts),
          sizeKeyOf(platform::contentSize(path, platform::SizeResource::Allocated), platform::pathExtension(path)));
    count();
  }
}

void Walker::listedPhoto(const std::string& path, uint32_t position) {
  const auto facts = platform::lstatFacts(path);
  if (!facts) return;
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

void Walker::run(const std::vector<std::string>& items) {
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
  if (stopped()) return;
  makeContentKeys();
  if (stopped()) return;
  if (options_.variant != WalkOptions::Variant::Photo) makeFolderKeys();
  size_t inTable = 0;
  for (size_t i = 0; i < table_.nodes.size(); ++i) inTable += (table_.nodes[i].flags & detail::kInTable) != 0;
  table_.inTable = inTable;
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
  const unsigned most = workerCount(options_);
  std::mutex poolMutex;
  std::vector<std::thread> pool;
  std::function<void()> work = [&] {
    FolderJob job;
    while (jobs_.pop(job)) {
      bool more = false;
      if (!stopped()) more = folder(job);
      job.parent.reset();
      // Grown only by a busy walker, so never after the last one went idle.
      if (more) {
        std::lock_guard lock(poolMutex);
        if (pool.size() + 1 < most) pool.emplace_back(work);
      }
      jobs_.done();
    }
  };
  if (roots_.size() > 1 && most > 1) {
    std::lock_guard lock(poolMutex);
    pool.emplace_back(work);
  }
  work();
  std::lock_guard lock(poolMutex);
  for (auto& t : pool) t.join();
}

namespace {
struct ChildRecord {
  uint32_t nameAt;  // in the listing
  platform::FileFacts facts;
  enum Type : uint8_t { F, D, FD } type;
};
}  // namespace

bool Walker::folder(const FolderJob& job) {
  Node& self = table_.nodes[job.node];
  const bool photo = options_.variant == WalkOptions::Variant::Photo;
  const bool isRoot = self.role == Role::Listed;
  const bool countAfter = !photo && (isRoot || !options_.countFolderBeforeChildren);
  self.flags |= detail::kWalked;

  int fd;
  if (job.parent) {
    const std::string name(table_.nameOf(self));
    fd = openat(job.parent->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } else {
    fd = platform::openDirectoryDeep(table_.pathOf(job.node));
  }
  if (fd < 0) {
    self.flags |= detail::kListingFailed;
    if (countAfter) count();
    return false;
  }
  auto handle = std::make_shared<DirHandle>(fd, &openHandles_);

  platform::DirListing listing;
  if (!platform::listDirectory(fd, listing)) self.flags |= detail::kListingFailed;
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
      if (errno != ENOENT) self.flags |= detail::kListingFailed;
      continue;
    }
    // A mount point: the file system below may be a pseudo one.
    if (facts->device != self.device && facts->kind != platform::ItemKind::Other &&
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
          m.key = sizeKeyOf(sum, extensionOf(name));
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
  {
    std::lock_guard lock(table_.mutex);
    const uint32_t first = static_cast<uint32_t>(table_.nodes.grow(keep.size()));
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
      n.name = table_.names.add(std::string_view(name, n.nameLen));
      setFacts(n, c.facts);
      n.key = m.key;
      n.flags |= m.flags;
      if (m.flags & detail::kPendingContent) newPending.push_back(id);
    }
    self.firstChild = first;
    self.childCount = static_cast<uint32_t>(keep.size());
  }
  if (!newPending.empty()) {
    std::lock_guard lock(pendingMutex_);
    pending_.insert(pending_.end(), newPending.begin(), newPending.end());
  }
  const bool shareHandle = openHandles_.load(std::memory_order_relaxed) < handleBudget_;
  for (size_t k = 0; k < keep.size(); ++k)
    if (made[keep[k]].walk) subJobs.push_back(FolderJob{self.firstChild + static_cast<uint32_t>(k), shareHandle ? handle : nullptr});
  handle.reset();
  const bool more = jobs_.pushAll(subJobs);
  if (countAfter) count();
  return more;
}

void Walker::makeContentKeys() {
  // Equal content needs equal size: a file whose size nothing else has is
  // never read. Hard links are read once.
  auto& nodes = table_.nodes;
  std::vector<uint32_t> files;
  {
    // Sorted by value, not through the nodes: a million random reads of the
    // table cost more than the sort. One thread: a parallel merge would need
    // as much memory again, at the time the scan holds the most.
    struct Order {
      uint64_t size, device, inode;
      uint32_t node;
    };
    // From the kernel, so that its pages are gone once sorted.
    const size_t n = pending_.size();
    const std::unique_ptr<Order[], detail::BlockUnmap<Order>> order(detail::mapBlock<Order>(std::max<size_t>(n, 1)),
                                                                   detail::BlockUnmap<Order>{std::max<size_t>(n, 1)});
    for (size_t i = 0; i < n; ++i) {
      const Node& node = nodes[pending_[i]];
      order[i] = {node.dataSize, node.device, node.inode, pending_[i]};
    }
    pending_ = {};
    std::sort(order.get(), order.get() + n, [](const Order& x, const Order& y) {
      return std::tie(x.size, x.device, x.inode, x.node) < std::tie(y.size, y.device, y.inode, y.node);
    });
    files.resize(n);
    for (size_t i = 0; i < n; ++i) files[i] = order[i].node;
  }
  // One file, under one or more paths; its key goes to its first path's node.
  static constexpr double kNoBirth = std::numeric_limits<double>::quiet_NaN();
  struct Identity {
    uint32_t begin = 0, end = 0;  // in files
    uint64_t quick = 0;
    enum State : uint8_t { Open, Final, Failed } state = Open;
    bool digested = false;  // its full digest was taken in the first pass (or known)
    bool cached = false;    // the content cache knew it
    double created = kNoBirth;  // its birth time, read in the first pass
  };
  std::vector<Identity> ids;
  std::vector<std::pair<uint32_t, uint32_t>> classes;  // ranges of ids of one size
  for (size_t i = 0; i < files.size();) {
    size_t j = i;
    while (j < files.size() && nodes[files[j]].dataSize == nodes[files[i]].dataSize) ++j;
    if (j - i == 1) {
      nodes[files[i]].key = uniqueKey();
    } else {
      const uint32_t from = static_cast<uint32_t>(ids.size());
      for (size_t k = i; k < j;) {
        size_t e = k;
        while (e < j && nodes[files[e]].device == nodes[files[k]].device && nodes[files[e]].inode == nodes[files[k]].inode) ++e;
        Identity id;
        id.begin = static_cast<uint32_t>(k);
        id.end = static_cast<uint32_t>(e);
        ids.push_back(id);
        k = e;
      }
      classes.emplace_back(from, static_cast<uint32_t>(ids.size()));
    }
    i = j;
  }
  const unsigned threads = workerCount(options_);
  auto sizeOf = [&](const Identity& id) { return nodes[files[id.begin]].dataSize; };
  auto keyOf = [&](const Identity& id) -> Key& { return nodes[files[id.begin]].key; };
  constexpr uint64_t kWhole = 64 * 1024;
  constexpr uint64_t kBlock = 4096;

  auto regularOnly = [](int fd) -> int {
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      close(fd);
      return -1;
    }
    // O_NONBLOCK changes nothing for a regular file's reads.
    return fd;
  };
  // Files are opened folder by folder, relative to their folder: one path
  // walk per folder, not per file. A batch is a few files of one folder.
  struct Batch {
    uint32_t from, to;  // in order
    uint64_t bytes;
  };
  auto parentOf = [&](uint32_t i) { return nodes[files[ids[i].begin]].parent; };
  auto batchesOf = [&](const std::vector<uint32_t>& which, std::vector<uint32_t>& order) {
    // Folder by folder, keeping the given order within a folder.
    std::vector<uint64_t> keys(which.size());
    for (size_t k = 0; k < which.size(); ++k) keys[k] = uint64_t{parentOf(which[k])} << 32 | k;
    std::sort(keys.begin(), keys.end());
    order.resize(which.size());
    for (size_t k = 0; k < keys.size(); ++k) order[k] = which[static_cast<uint32_t>(keys[k])];
    std::vector<Batch> batches;
    for (uint32_t i = 0; i < order.size();) {
      uint32_t j = i;
      uint64_t bytes = 0;
      // Few files and few bytes to a batch, so that the pool stays busy.
      while (j < order.size() && j - i < 64 && bytes < (8u << 20) && parentOf(order[j]) == parentOf(order[i]))
        bytes += sizeOf(ids[order[j++]]);
      batches.push_back({i, j, bytes});
      i = j;
    }
    // Largest batches first, so that no big file starts last and runs alone.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.bytes > b.bytes; });
    return batches;
  };
  auto openBatchFolder = [&](const std::vector<uint32_t>& order, const Batch& batch) {
    return platform::openDirectoryDeep(table_.pathOf(parentOf(order[batch.from])));
  };
  // A regular file's descriptor, or -1 (and the identity failed).
  auto openIdentity = [&](int dir, Identity& id) {
    const Node& n = nodes[files[id.begin]];
    int fd = dir >= 0 ? openat(dir, std::string(table_.nameOf(n)).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)
                      : platform::openFileDeep(table_.pathOf(files[id.begin]));
    fd = regularOnly(fd);
    if (fd < 0) id.state = Identity::Failed;
    return fd;
  };
  // Runs work(nextBatch) once on every worker of the pool; nextBatch()
  // hands out the batches, largest first, then nothing.
  auto onWorkers = [&](const std::vector<Batch>& batches, auto&& work) {
    std::atomic<size_t> next{0};
    parallelFor(std::min<size_t>(threads, batches.size()), threads, [&](size_t) {
      work([&]() -> const Batch* {
        const size_t b = next.fetch_add(1, std::memory_order_relaxed);
        return b < batches.size() && !stopped() ? &batches[b] : nullptr;
      });
    });
  };
  // The content cache answers for files whose facts have not changed since
  // an earlier scan read them: those skip the first pass, and the second too
  // when their full digest is known.
  std::shared_ptr<platform::ContentCache> cache;
  if (prefs_.useContentCache) cache = options_.cache ? options_.cache : platform::sharedContentCache();
  auto cacheKeyOf = [&](const Identity& id) {
    const Node& n = nodes[files[id.begin]];
    return platform::ContentCacheKey{n.device, n.inode, n.dataSize, n.modifiedNanos, n.changedNanos};
  };
  auto learnt = [&](const Identity& id) {
    platform::ContentCacheEntry e;
    e.quick = id.quick;
    if (id.digested || id.state == Identity::Final) e.md5 = keyOf(id).digest;
    if (!std::isnan(id.created)) e.created = id.created;
    return std::make_pair(cacheKeyOf(id), e);
  };
  std::vector<uint32_t> toRead;  // by the first pass
  toRead.reserve(ids.size());
  if (cache) {
    std::vector<uint32_t> asked;
    asked.reserve(ids.size());
    for (uint32_t i = 0; i < ids.size(); ++i) (sizeOf(ids[i]) > 0 ? asked : toRead).push_back(i);
    constexpr size_t kChunk = 4096;
    const size_t chunks = (asked.size() + kChunk - 1) / kChunk;
    std::atomic<uint64_t> hits{0};
    parallelFor(chunks, threads, [&](size_t c) {
      const size_t from = c * kChunk, to = std::min(asked.size(), from + kChunk);
      std::vector<platform::ContentCacheKey> keys;
      keys.reserve(to - from);
      for (size_t k = from; k < to; ++k) keys.push_back(cacheKeyOf(ids[asked[k]]));
      const auto found = cache->lookup(keys);
      uint64_t n = 0;
      for (size_t k = from; k < to; ++k) {
        const auto& e = found[k - from];
        if (!e) continue;
        Identity& id = ids[asked[k]];
        id.cached = true;
        id.quick = e->quick;
        id.created = e->created.value_or(kNoBirth);
        if (e->md5) {
          keyOf(id) = fileKey(*e->md5);
          id.digested = true;
        }
        ++n;
      }
      hits.fetch_add(n, std::memory_order_relaxed);
    });
    for (uint32_t i : asked)
      if (!ids[i].cached) toRead.push_back(i);
    counters_.cacheHits.fetch_add(hits.load(), std::memory_order_relaxed);
    counters_.cacheMisses.fetch_add(asked.size() - hits.load(), std::memory_order_relaxed);
  } else {
    for (uint32_t i = 0; i < ids.size(); ++i) toRead.push_back(i);
  }

  // First pass: small files are read whole and digested at once (held
  // back until the digester's lanes can be filled), larger ones get a fast
  // hash of their first and last blocks. The files of a folder are opened
  // and read in batches, with few system calls.
  static const Key emptyFile = digestKey(KeyForm::File, platform::md5Hex({}));
  {
    std::vector<uint32_t> order;
    const std::vector<Batch> batches = batchesOf(toRead, order);
    onWorkers(batches, [&](auto&& nextBatch) {
      platform::Md5Lanes lanes;
      platform::FileBatch reader;
      constexpr size_t kHeld = 1u << 20;
      constexpr size_t kItems = 64;
      const platform::PageBuffer heldBuffer(kHeld), blocksBuffer(kItems * 2 * kBlock);
      char* const held = heldBuffer.data();
      char* const blocks = blocksBuffer.data();
      size_t used = 0, blocksUsed = 0;
      struct Held {
        uint32_t id;
        size_t at, size;
      };
      std::vector<Held> heldFiles;
      auto digestHeld = [&] {
        std::vector<std::string_view> views;
        views.reserve(heldFiles.size());
        for (const Held& h : heldFiles) views.emplace_back(held + h.at, h.size);
        const auto digests = lanes.digests(views);
        for (size_t k = 0; k < heldFiles.size(); ++k) {
          Identity& id = ids[heldFiles[k].id];
          keyOf(id) = fileKey(digests[k]);
          std::memcpy(&id.quick, digests[k].data(), sizeof id.quick);
          id.digested = true;
        }
        heldFiles.clear();
        used = 0;
      };
      std::vector<platform::FileBatch::Item> items;
      std::vector<uint32_t> itemIds;
      std::vector<std::string> names;
      auto readItems = [&](int dir) {
        for (size_t k = 0; k < items.size(); ++k) items[k].name = names[k].c_str();
        reader.read(dir, items);
        for (size_t k = 0; k < items.size(); ++k) {
          const platform::FileBatch::Item& item = items[k];
          Identity& id = ids[itemIds[k]];
          id.created = item.creationSeconds.value_or(kNoBirth);
          if (!item.ok) id.state = Identity::Failed;
          else if (item.tailLength == 0)
            heldFiles.push_back({itemIds[k], static_cast<size_t>(item.head - held), item.size});
          else id.quick = platform::fastHash64(item.head, 2 * kBlock);
        }
        items.clear();
        itemIds.clear();
        names.clear();
        blocksUsed = 0;
      };
      while (const Batch* batch = nextBatch()) {
        const int dir = openBatchFolder(order, *batch);
        for (uint32_t k = batch->from; k < batch->to && !stopped(); ++k) {
          const uint32_t i = order[k];
          Identity& id = ids[i];
          const uint64_t size = sizeOf(id);
          // Nothing to read, and pseudo-files of size 0 (/proc) may never end.
          if (size == 0) {
            keyOf(id) = emptyFile;
            id.digested = true;
            continue;
          }
          if (dir < 0) {
            // The folder cannot be opened: each file by its path, if at all.
            const int fd = openIdentity(dir, id);
            if (fd < 0) continue;
            if (size <= kWhole) {
              if (used + size > kHeld) digestHeld();
              if (platform::preadFully(fd, held + used, size, 0)) {
                heldFiles.push_back({i, used, size});
                used += size;
              } else {
                id.state = Identity::Failed;
              }
            } else {
              char buf[2 * kBlock];
              if (platform::preadFully(fd, buf, kBlock, 0) &&
                  platform::preadFully(fd, buf + kBlock, kBlock, static_cast<off_t>(size - kBlock)))
                id.quick = platform::fastHash64(buf, sizeof buf);
              else id.state = Identity::Failed;
            }
            close(fd);
            continue;
          }
          platform::FileBatch::Item item;
          item.size = size;
          if (size <= kWhole) {
            if (used + size > kHeld) {
              readItems(dir);
              digestHeld();
            }
            item.head = held + used;
            item.headLength = size;
            used += size;
          } else {
            item.head = blocks + blocksUsed;
            item.headLength = kBlock;
            item.tail = item.head + kBlock;
            item.tailLength = kBlock;
            blocksUsed += 2 * kBlock;
          }
          items.push_back(item);
          itemIds.push_back(i);
          names.emplace_back(table_.nameOf(nodes[files[id.begin]]));
          if (items.size() == kItems) readItems(dir);
        }
        if (dir >= 0) {
          readItems(dir);
          close(dir);
        }
      }
      if (!stopped()) digestHeld();
    });
  }
  if (stopped()) return;
  if (cache) {
    std::vector<std::pair<platform::ContentCacheKey, platform::ContentCacheEntry>> entries;
    for (uint32_t i : toRead)
      if (ids[i].state != Identity::Failed && sizeOf(ids[i]) > 0) entries.push_back(learnt(ids[i]));
    cache->record(entries);
  }

  // Files alone with their fast hash need no full digest.
  std::vector<uint32_t> full;
  for (const auto& [from, to] : classes) {
    std::vector<uint32_t> open;
    for (uint32_t i = from; i < to; ++i)
      if (ids[i].state == Identity::Open) open.push_back(i);
    std::sort(open.begin(), open.end(), [&](uint32_t a, uint32_t b) { return ids[a].quick < ids[b].quick; });
    for (size_t a = 0; a < open.size();) {
      size_t b = a;
      while (b < open.size() && ids[open[b]].quick == ids[open[a]].quick) ++b;
      if (b - a == 1) {
        Identity& id = ids[open[a]];
        Node& n = nodes[files[id.begin]];
        n.key.form = KeyForm::Inode;
        std::memcpy(n.key.digest.data(), &n.device, 8);
        std::memcpy(n.key.digest.data() + 8, &n.inode, 8);
        id.state = Identity::Final;
      } else {
        for (size_t k = a; k < b; ++k) full.push_back(open[k]);
      }
      a = b;
    }
  }
  uint64_t toHash = 0, early = 0;
  std::vector<uint32_t> toOpen;
  toOpen.reserve(full.size());
  for (uint32_t i : full) {
    toHash += sizeOf(ids[i]);
    if (ids[i].digested) {
      early += sizeOf(ids[i]);
      ids[i].state = Identity::Final;
    } else {
      toOpen.push_back(i);
    }
  }
  counters_.bytesToHash.fetch_add(toHash, std::memory_order_relaxed);
  counters_.bytesHashed.fetch_add(early, std::memory_order_relaxed);

  // Full digests: every worker keeps as many files in flight as its digester
  // has lanes, taking them batch by batch.
  {
    std::vector<uint32_t> order;
    const std::vector<Batch> batches = batchesOf(toOpen, order);
    onWorkers(batches, [&](auto&& nextBatch) {
      platform::Md5Lanes lanes;
      const Batch* batch = nullptr;
      uint32_t k = 0;
      int dir = -1;
      auto closeDir = [&] {
        if (dir >= 0) close(dir);
        dir = -1;
      };
      lanes.run(
          [&](platform::Md5Lanes::Source& source) {
            for (;;) {
              if (!batch || k == batch->to) {
                closeDir();
                if (!(batch = nextBatch())) return false;
                k = batch->from;
                dir = openBatchFolder(order, *batch);
              }
              const uint32_t i = order[k++];
              Identity& id = ids[i];
              const int fd = openIdentity(dir, id);
              if (fd < 0) continue;
              if (sizeOf(id) > platform::kDigestBufferSize) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
              source.fd = fd;
              source.token = i;
              return true;
            }
          },
          [&](uint64_t token, const std::optional<platform::Md5Digest>& digest) {
            Identity& id = ids[token];
            if (digest) {
              keyOf(id) = fileKey(*digest);
              id.state = Identity::Final;
            } else {
              id.state = Identity::Failed;
            }
          },
          [&](size_t n) {
            counters_.bytesHashed.fetch_add(n, std::memory_order_relaxed);
            return !stopped();
          });
      closeDir();
    });
  }
  if (cache) {
    std::vector<std::pair<platform::ContentCacheKey, platform::ContentCacheEntry>> entries;
    for (uint32_t i : toOpen)
      if (ids[i].state == Identity::Final) entries.push_back(learnt(ids[i]));
    cache->record(entries);
  }

  // The files that may form groups keep their birth times for the records,
  // which need not look every member up again.
  auto birthKnown = [&](const Identity& id) { return id.state == Identity::Final && !std::isnan(id.created); };
  size_t births = 0;
  for (uint32_t i : full)
    if (birthKnown(ids[i])) births += ids[i].end - ids[i].begin;
  table_.created.clear();
  table_.created.reserve(births);
  for (uint32_t i : full) {
    const Identity& id = ids[i];
    if (!birthKnown(id)) continue;
    for (uint32_t k = id.begin; k < id.end; ++k) table_.created.emplace_back(files[k], id.created);
  }
  std::sort(table_.created.begin(), table_.created.end());
  for (const Identity& id : ids) {
    const Key key = id.state == Identity::Final ? keyOf(id) : uniqueKey();
    for (uint32_t k = id.begin; k < id.end; ++k) nodes[files[k]].key = key;
  }
}

void Walker::makeFolderKeys() {
  auto& nodes = table_.nodes;
  static const Key empty = digestKey(KeyForm::Folder, platform::md5Hex(kNoHashFolder));
  std::vector<Key> keys;
  std::string text;
  // Children always come after their folder, so going backwards finishes
  // every child before its folder.
  for (size_t i = nodes.size(); i-- > 0;) {
    Node& n = nodes[i];
    if (!(n.flags & detail::kWalked)) continue;
    if (n.flags & detail::kListingFailed) {
      n.key = uniqueKey();
      continue;
    }
    keys.clear();
    bool comparable = true;
    for (uint32_t c = n.firstChild; c < n.firstChild + n.childCount; ++c) {
      const Key& k = nodes[c].key;
      if (!k.comparable()) {
        comparable = false;
        break;
      }
      if (k.form == KeyForm::Size || (nodes[c].flags & detail::kRestsOnSize)) n.flags |= detail::kRestsOnSize;
      keys.push_back(k);
    }
    if (!comparable) {
      n.key = uniqueKey();
      continue;
    }
    if (keys.empty()) {
      n.key = empty;
      continue;
    }
    std::sort(keys.begin(), keys.end());
    text.clear();
    for (const Key& k : keys) {
      text += static_cast<char>(k.form);
      text.append(reinterpret_cast<const char*>(k.digest.data()), k.digest.size());
    }
    n.key = digestKey(KeyForm::Folder, platform::md5Hex(text));
  }
}

}  // namespace

void fillCandidateTable(const std::vector<std::string>& items, const PreferenceSnapshot& prefs,
                        const WalkOptions& options, ScanCounters& counters, const std::atomic<bool>& stop,
                        CandidateTable& table) {
  {
    Walker walker(table.impl(), prefs, options, counters, stop);
    walker.run(items);
  }
  // What the workers' arenas held for the walk and the content pass goes
  // back before the grouping pass needs its own.
  malloc_trim(0);
}

GroupList makeGroupRecords(std::vector<FoundGroup>&& groups, const std::atomic<bool>& stop) {
  GroupList out(groups.size());
  // A record is little work: a thread for every 64 groups at most.
  const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(groups.size() / 64, 1, workerCount(WalkOptions{})));
  parallelFor(groups.size(), threads, [&](size_t i) {
    if (stop.load(std::memory_order_relaxed)) return;
    out[i] = duplicates::initWithURL(std::move(groups[i].paths), groups[i].size, groups[i].seen, groups[i].created);
    out[i]->matchedBy = groups[i].matchedBy;
    groups[i] = FoundGroup{};  // the record holds the paths now
  });
  if (stop.load()) out.clear();
  return out;
}

// ---------------------------------------------------------------------------
// Sizes and ignored folders

namespace {
std::optional<platform::FileFacts> factsOfAnyLength(const std::string& path) {
  if (auto f = platform::lstatFacts(path)) return f;
  if (errno != ENAMETOOLONG) return std::nullopt;
  const int dir = platform::openDirectoryDeep(platform::stringByDeletingLastPathComponent(path));
  if (dir < 0) return std::nullopt;
  auto f = platform::lstatFactsAt(dir, platform::lastPathComponent(path).c_str());
  close(dir);
  return f;
}
}  // namespace

uint64_t allocatedSizeOf(const std::string& path) {
  const auto facts = factsOfAnyLength(path);
  if (!facts) return 0;
  if (!facts->isFolderLike()) return facts->allocatedSize;
  const int fd = platform::openDirectoryDeep(path);
  if (fd < 0) return 0;
  const auto sum = platform::contentSizeAt(fd, ".", platform::SizeResource::Allocated);
  close(fd);
  return sum.bytes;
}

bool liesInIgnoredFolder(const std::string& path, const std::vector<std::string>& ignoreFolderList) {
  if (path.empty()) return true;
  std::string at = path;
  while (!at.empty()) {
    if (at == "/") return false;
    if (std::find(ignoreFolderList.begin(), ignoreFolderList.end(), at) != ignoreFolderList.end()) return true;
    at = platform::stringByDeletingLastPathComponent(at);
  }
  return false;
}

}  // namespace engine
