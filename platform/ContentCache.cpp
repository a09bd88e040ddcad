#include "platform/ContentCache.h"

#include <dirent.h>
#include <endian.h>
#include <errno.h>
#include <fcntl.h>
#include <lmdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr char kFileName[] = "content.mdb";
constexpr char kMagic[] = "twinsweep content cache";
constexpr uint32_t kVersion = 2;
constexpr uint32_t kByteOrder = 0x01020304;
// An entry seen again is re-stamped only when its stamp is this many days
// old, so that a rescan of an unchanged tree writes (almost) nothing.
constexpr uint32_t kRestampDays = 3;

// Big-endian, the size first: keys sort as the scan asks for them (by size,
// then device and inode), so that a scan's lookups and writes go through the
// file's pages in order instead of at random.
struct StoredKey {
  unsigned char bytes[40];
};
static_assert(sizeof(StoredKey) == 40);

enum : uint32_t { kHasMd5 = 1, kHasCreated = 2 };
struct StoredValue {
  uint32_t flags;
  uint32_t day;  // when last seen, days since 1970
  uint64_t quick;
  uint8_t md5[16];
  double created;
};
static_assert(sizeof(StoredValue) == 40);

// checkFormat's answer for a file an earlier build wrote, beside LMDB's codes.
constexpr int kOurOlderFormat = MDB_LAST_ERRCODE + 1;

struct FormatRecord {
  char magic[sizeof kMagic];
  uint32_t version, byteOrder, keySize, valueSize;
};

FormatRecord currentFormat() {
  FormatRecord f{};
  std::memcpy(f.magic, kMagic, sizeof kMagic);
  f.version = kVersion;
  f.byteOrder = kByteOrder;
  f.keySize = sizeof(StoredKey);
  f.valueSize = sizeof(StoredValue);
  return f;
}

uint32_t today() { return static_cast<uint32_t>(std::time(nullptr) / 86400); }

StoredKey storedKey(const ContentCacheKey& k) {
  StoredKey out;
  const uint64_t fields[] = {k.size, k.device, k.inode, static_cast<uint64_t>(k.modifiedNanos),
                             static_cast<uint64_t>(k.changedNanos)};
  for (size_t i = 0; i < std::size(fields); ++i) {
    const uint64_t be = htobe64(fields[i]);
    std::memcpy(out.bytes + 8 * i, &be, sizeof be);
  }
  return out;
}

MDB_val valOf(const void* p, size_t n) { return MDB_val{n, const_cast<void*>(p)}; }

// The store's own files in a cache folder: the file, its lock, and pairs
// set aside as untrusted.
bool isStoreFile(const char* name) {
  const size_t n = sizeof kFileName - 1;
  if (std::strncmp(name, kFileName, n) != 0) return false;
  const char* rest = name + n;
  return !*rest || !std::strcmp(rest, "-lock") || !std::strncmp(rest, ".broken-", 8);
}

// Deletes the regular files of folder whose names `remove` picks, by
// descriptor: a link or a folder of such a name is not ours. The first
// failure goes to error.
bool removeStoreFiles(const std::string& folder, const std::function<bool(const char*)>& remove, std::string& error) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) {
    if (errno == ENOENT) return true;
    error = displayText(folder) + ": " + std::strerror(errno);
    return false;
  }
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    error = displayText(folder) + ": " + std::strerror(errno);
    ::close(dirFd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (isStoreFile(e->d_name) && remove(e->d_name)) names.emplace_back(e->d_name);
  for (const auto& name : names) {
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT && error.empty())
      error = displayText(joinPath(folder, name)) + ": " + std::strerror(errno);
  }
  ::closedir(dir);
  return error.empty();
}

class LmdbContentCache final : public ContentCache {
 public:
  LmdbContentCache(std::string folder, ContentCacheLimits limits) : folder_(std::move(folder)), limits_(limits) {}
  ~LmdbContentCache() override { closeEnv(); }

  // Opens the file, setting aside one that cannot be trusted.
  bool open() {
    const int rc = tryOpen();
    if (rc == 0) return true;
    if (rc == ENOENT || rc == EACCES || rc == EROFS || rc == ENOSPC) {
      logf("content cache: cannot open %s: %s", path().c_str(), mdb_strerror(rc));
      return false;
    }
    if (rc == kOurOlderFormat) {
      // Nothing to look into later: a cache, begun anew.
      logf("content cache: %s is in an older format; starting a new one", path().c_str());
      std::string error;
      removeStoreFiles(
          folder_, [](const char* name) { return std::strstr(name, ".broken-") == nullptr; }, error);
    } else {
      setAside(rc == MDB_VERSION_MISMATCH ? "written in another format" : mdb_strerror(rc));
    }
    return tryOpen() == 0;
  }

  std::vector<std::optional<ContentCacheEntry>> lookup(std::span<const ContentCacheKey> keys) override {
    std::vector<std::optional<ContentCacheEntry>> out(keys.size());
    std::shared_lock lock(envMutex_);
    if (!env_ || broken_) return out;
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn) != 0) return out;
    MDB_cursor* cursor = nullptr;
    if (mdb_cursor_open(txn, files_, &cursor) != 0) {
      mdb_txn_abort(txn);
      return out;
    }
    const uint32_t now = today();
    std::vector<StoredKey> stale;
    // A scan asks in the order the keys sort, and mostly for keys next to
    // each other in the file: a few steps of one cursor find most of them,
    // where a lookup from the root would search every level again. The
    // cursor rests on the first stored key at or after the last one asked.
    MDB_val at{}, atData{};
    int atRc = MDB_NOTFOUND;
    StoredKey last{};
    for (size_t i = 0; i < keys.size(); ++i) {
      const StoredKey k = storedKey(keys[i]);
      MDB_val key = valOf(&k, sizeof k);
      // Out of order, or too far ahead: from the root.
      bool seek = i == 0 || std::memcmp(&last, &k, sizeof k) > 0;
      for (int steps = 0; !seek && atRc == 0 && mdb_cmp(txn, files_, &at, &key) < 0; ++steps) {
        if (steps == 8) seek = true;
        else atRc = mdb_cursor_get(cursor, &at, &atData, MDB_NEXT);
      }
      if (seek) {
        at = key;
        atRc = mdb_cursor_get(cursor, &at, &atData, MDB_SET_RANGE);
      }
      last = k;
      if (atRc != 0 && atRc != MDB_NOTFOUND) {
        markBroken(mdb_strerror(atRc));
        out.assign(keys.size(), std::nullopt);
        break;
      }
      if (atRc == MDB_NOTFOUND || mdb_cmp(txn, files_, &at, &key) != 0) continue;
      if (atData.mv_size != sizeof(StoredValue)) {
        markBroken("a record of the wrong size");
        out.assign(keys.size(), std::nullopt);
        break;
      }
      StoredValue v;
      std::memcpy(&v, atData.mv_data, sizeof v);
      ContentCacheEntry e;
      e.quick = v.quick;
      if (v.flags & kHasMd5) {
        e.md5.emplace();
        std::memcpy(e.md5->data(), v.md5, 16);
      }
      if (v.flags & kHasCreated) e.created = v.created;
      out[i] = e;
      if (v.day + kRestampDays <= now) stale.push_back(k);
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    if (!stale.empty()) {
      std::lock_guard staleLock(staleMutex_);
      stale_.insert(stale_.end(), stale.begin(), stale.end());
    }
    return out;
  }

  void record(std::span<const std::pair<ContentCacheKey, ContentCacheEntry>> entries) override {
    std::vector<StoredKey> stale;
    {
      std::lock_guard staleLock(staleMutex_);
      stale.swap(stale_);
    }
    if (entries.empty() && stale.empty()) return;
    std::unique_lock lock(envMutex_);
    if (broken_) {
      // Rebuilt here, where no reader holds the environment.
      closeEnv();
      setAside(brokenWhy_.c_str());
      broken_ = false;
      if (tryOpen() != 0) return;
    }
    if (!env_) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int rc = write(entries, stale);
      if (rc == 0) break;
      if (rc != MDB_MAP_FULL || attempt == 1) {
        logf("content cache: cannot store %zu entries: %s", entries.size(), mdb_strerror(rc));
        break;
      }
      makeRoom();
    }
    MDB_stat st{};
    if (statFiles(st) && st.ms_entries > limits_.maxEntries)
      if (const size_t dropped = prune(limits_.maxEntries * 3 / 4))
        logf("content cache: dropped %zu entries seen longest ago", dropped);
  }

  std::optional<std::string> lookupResult(std::string_view question, const ResultFits& fits) override {
    std::shared_lock lock(envMutex_);
    if (!env_ || broken_) return std::nullopt;
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn) != 0) return std::nullopt;
    MDB_val key = valOf(question.data(), question.size()), data{};
    std::optional<std::string> out;
    uint64_t written = 0;
    if (mdb_get(txn, results_, &key, &data) == 0 && data.mv_size >= sizeof written)
      std::memcpy(&written, data.mv_data, sizeof written);
    // A scan that uses a result asks nothing of the files' entries, which
    // would then never be re-stamped and go first when the store is full:
    // a result as old as the re-stamping is left for a whole scan to renew.
    constexpr int64_t kRestampNanos = int64_t{kRestampDays} * 86400 * 1'000'000'000;
    if (written != 0 && static_cast<int64_t>(written) > nowNanos() - kRestampNanos) {
      const std::string_view stored(static_cast<const char*>(data.mv_data) + sizeof written,
                                    data.mv_size - sizeof written);
      if (!fits || fits(stored)) out.emplace(stored);
    }
    mdb_txn_abort(txn);
    return out;
  }

  bool keepsResultsChangedAt(int64_t newestNanos) const override {
    return limits_.maxResults > 0 && newestNanos <= nowNanos() - limits_.settleNanos;
  }

  void recordResult(std::string_view question, std::string_view result, int64_t newestNanos) override {
    if (!keepsResultsChangedAt(newestNanos)) return;
    const int64_t now = nowNanos();
    // A result larger than an eighth of the file would crowd out the files' entries.
    if (result.size() > limits_.mapBytes / 8) return;
    std::unique_lock lock(envMutex_);
    if (!env_ || broken_) return;
    // A full store makes room: the other questions' results first, the
    // largest things in it, then the files' entries seen longest ago.
    int rc = writeResult(question, result, static_cast<uint64_t>(now));
    if (rc == MDB_MAP_FULL && dropResultsForRoom()) rc = writeResult(question, result, static_cast<uint64_t>(now));
    if (rc == MDB_MAP_FULL) {
      makeRoom();
      rc = writeResult(question, result, static_cast<uint64_t>(now));
    }
    if (rc != 0) logf("content cache: cannot store a scan's result: %s", mdb_strerror(rc));
  }

 private:
  std::string path() const { return joinPath(folder_, kFileName); }

  static int64_t nowNanos() {
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    return static_cast<int64_t>(clock.tv_sec) * 1'000'000'000 + clock.tv_nsec;
  }

  int writeResult(std::string_view question, std::string_view result, uint64_t written) {
    MDB_txn* txn = nullptr;
    int rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc != 0) return rc;
    MDB_val key = valOf(question.data(), question.size()), value{};
    value.mv_size = sizeof written + result.size();
    rc = mdb_put(txn, results_, &key, &value, MDB_RESERVE);
    if (rc == 0) {
      std::memcpy(value.mv_data, &written, sizeof written);
      std::memcpy(static_cast<char*>(value.mv_data) + sizeof written, result.data(), result.size());
      rc = dropOldResults(txn, limits_.maxResults);
    }
    if (rc == 0) return mdb_txn_commit(txn);
    mdb_txn_abort(txn);
    return rc;
  }

  // Half the results, those written longest ago, one a commit (see
  // makeRoom); false when none went.
  bool dropResultsForRoom() {
    MDB_txn* txn = nullptr;
    MDB_stat st{};
    if (mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn) != 0) return false;
    const size_t count = mdb_stat(txn, results_, &st) == 0 ? st.ms_entries : 0;
    mdb_txn_abort(txn);
    size_t dropped = 0;
    while (dropped < std::max<size_t>(1, count / 2) && dropped < count) {
      if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0) break;
      if (dropOldResults(txn, count - dropped - 1) != 0) {
        mdb_txn_abort(txn);
        break;
      }
      if (mdb_txn_commit(txn) != 0) break;
      ++dropped;
    }
    return dropped > 0;
  }

  // The results written longest ago, past keep.
  int dropOldResults(MDB_txn* txn, size_t keep) {
    MDB_cursor* cursor = nullptr;
    int rc = mdb_cursor_open(txn, results_, &cursor);
    if (rc != 0) return rc;
    std::vector<std::pair<uint64_t, std::string>> kept;
    MDB_val k, v;
    for (int op = MDB_FIRST; mdb_cursor_get(cursor, &k, &v, static_cast<MDB_cursor_op>(op)) == 0; op = MDB_NEXT) {
      uint64_t written = 0;
      if (v.mv_size >= sizeof written) std::memcpy(&written, v.mv_data, sizeof written);
      kept.emplace_back(written, std::string(static_cast<const char*>(k.mv_data), k.mv_size));
    }
    mdb_cursor_close(cursor);
    if (kept.size() <= keep) return 0;
    std::sort(kept.begin(), kept.end());
    for (size_t i = 0; i + keep < kept.size(); ++i) {
      MDB_val key = valOf(kept[i].second.data(), kept[i].second.size());
      if ((rc = mdb_del(txn, results_, &key, nullptr)) != 0 && rc != MDB_NOTFOUND) return rc;
    }
    return 0;
  }

  int tryOpen() {
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    int rc = mdb_env_create(&env_);
    if (rc != 0) {
      env_ = nullptr;
      return rc;
    }
    mdb_env_set_maxdbs(env_, 3);
    mdb_env_set_mapsize(env_, limits_.mapBytes);
    // NOMETASYNC: a system crash may lose the last transaction, never the file.
    rc = mdb_env_open(env_, path().c_str(), MDB_NOSUBDIR | MDB_NOTLS | MDB_NOMETASYNC | MDB_NORDAHEAD, 0600);
    if (rc == 0) {
      int dead = 0;
      mdb_reader_check(env_, &dead);  // slots of readers that died holding them
      rc = checkFormat();
    }
    if (rc != 0) closeEnv();
    return rc;
  }

  // Finds the format record (writing it into a new file); any other
  // content, or another format, makes the file foreign.
  int checkFormat() {
    MDB_txn* txn = nullptr;
    int rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc != 0) return rc;
    auto fail = [&](int code) {
      mdb_txn_abort(txn);
      return code;
    };
    MDB_dbi main;
    if ((rc = mdb_dbi_open(txn, nullptr, 0, &main)) != 0) return fail(rc);
    MDB_stat st{};
    mdb_stat(txn, main, &st);
    const bool fresh = st.ms_entries == 0;
    if (!fresh) {
      // Only our named databases may live in the main one.
      MDB_cursor* cursor = nullptr;
      if ((rc = mdb_cursor_open(txn, main, &cursor)) != 0) return fail(rc);
      MDB_val k, v;
      bool foreign = false;
      for (int op = MDB_FIRST; mdb_cursor_get(cursor, &k, &v, static_cast<MDB_cursor_op>(op)) == 0; op = MDB_NEXT) {
        const std::string_view name(static_cast<const char*>(k.mv_data), k.mv_size);
        if (name != "meta" && name != "files" && name != "results") foreign = true;
      }
      mdb_cursor_close(cursor);
      if (foreign) return fail(MDB_INVALID);
    }
    MDB_dbi meta;
    if ((rc = mdb_dbi_open(txn, "meta", fresh ? MDB_CREATE : 0, &meta)) != 0) return fail(rc == MDB_NOTFOUND ? MDB_INVALID : rc);
    if ((rc = mdb_dbi_open(txn, "files", fresh ? MDB_CREATE : 0, &files_)) != 0)
      return fail(rc == MDB_NOTFOUND ? MDB_INVALID : rc);
    // Results came after the files: a file without them gets them here.
    if ((rc = mdb_dbi_open(txn, "results", MDB_CREATE, &results_)) != 0) return fail(rc);
    const FormatRecord want = currentFormat();
    MDB_val key = valOf("format", 6), data{};
    if (fresh) {
      MDB_val value = valOf(&want, sizeof want);
      if ((rc = mdb_put(txn, meta, &key, &value, 0)) != 0) return fail(rc);
      return mdb_txn_commit(txn);
    }
    if (mdb_get(txn, meta, &key, &data) != 0 || data.mv_size != sizeof want) return fail(MDB_VERSION_MISMATCH);
    FormatRecord found;
    std::memcpy(&found, data.mv_data, sizeof found);
    if (std::memcmp(&found, &want, sizeof want) != 0) {
      const bool ours = std::memcmp(found.magic, want.magic, sizeof want.magic) == 0 && found.byteOrder == want.byteOrder &&
                        found.version < want.version;
      return fail(ours ? kOurOlderFormat : MDB_VERSION_MISMATCH);
    }
    // Committed, not aborted: an abort would close the handles just opened.
    return mdb_txn_commit(txn);
  }

  void closeEnv() {
    if (env_) mdb_env_close(env_);
    env_ = nullptr;
  }

  // Renames the file and its lock aside: a process still using them keeps
  // its own pair, and the next open begins anew.
  void setAside(const char* why) {
    static std::atomic<unsigned> count{0};
    const std::string aside = path() + ".broken-" + std::to_string(std::time(nullptr)) + "-" +
                              std::to_string(getpid()) + "-" + std::to_string(count++);
    logf("content cache: %s cannot be trusted (%s); set aside as %s, starting a new one", path().c_str(), why,
         aside.c_str());
    std::rename(path().c_str(), aside.c_str());
    std::rename((path() + "-lock").c_str(), (aside + "-lock").c_str());
    // The newest one is kept for a look; older ones would pile up for good.
    const std::string kept = lastPathComponent(aside);
    std::string error;
    removeStoreFiles(
        folder_,
        [&](const char* name) {
          return std::strstr(name, ".broken-") && name != kept && name != kept + "-lock";
        },
        error);
  }

  void markBroken(const char* why) {
    std::lock_guard staleLock(staleMutex_);
    if (broken_) return;
    broken_ = true;
    brokenWhy_ = why;
  }

  bool statFiles(MDB_stat& st) {
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn) != 0) return false;
    const bool ok = mdb_stat(txn, files_, &st) == 0;
    mdb_txn_abort(txn);
    return ok;
  }

  int write(std::span<const std::pair<ContentCacheKey, ContentCacheEntry>> entries, const std::vector<StoredKey>& stale) {
    MDB_txn* txn = nullptr;
    int rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc != 0) return rc;
    const uint32_t now = today();
    const int64_t settled = nowNanos() - limits_.settleNanos;
    for (const auto& [k, e] : entries) {
      if (k.changedNanos > settled || k.modifiedNanos > settled) continue;
      const StoredKey sk = storedKey(k);
      StoredValue v{};
      v.day = now;
      v.quick = e.quick;
      if (e.md5) {
        v.flags |= kHasMd5;
        std::memcpy(v.md5, e.md5->data(), 16);
      }
      if (e.created) {
        v.flags |= kHasCreated;
        v.created = *e.created;
      }
      MDB_val key = valOf(&sk, sizeof sk), value = valOf(&v, sizeof v);
      if ((rc = mdb_put(txn, files_, &key, &value, 0)) != 0) {
        mdb_txn_abort(txn);
        return rc;
      }
    }
    for (const StoredKey& sk : stale) {
      MDB_val key = valOf(&sk, sizeof sk), data{};
      if (mdb_get(txn, files_, &key, &data) != 0 || data.mv_size != sizeof(StoredValue)) continue;
      StoredValue v;
      std::memcpy(&v, data.mv_data, sizeof v);
      v.day = now;
      MDB_val value = valOf(&v, sizeof v);
      if ((rc = mdb_put(txn, files_, &key, &value, 0)) != 0) {
        mdb_txn_abort(txn);
        return rc;
      }
    }
    return mdb_txn_commit(txn);
  }

  // The store is full before its entry limit: a quarter of the limit stays,
  // or half the entries, if fewer, so that a small store still frees some.
  // In two commits: LMDB reuses a freed page only once a later commit than
  // the one that freed it is done, so the write that comes next can use the
  // first one's pages.
  void makeRoom() {
    MDB_stat st{};
    if (!statFiles(st)) return;
    const size_t keep = std::min(limits_.maxEntries / 4, st.ms_entries / 2);
    const size_t dropped = prune(keep + (st.ms_entries - keep) / 2) + prune(keep);
    if (dropped) logf("content cache: dropped %zu entries seen longest ago", dropped);
  }

  // Drops the entries seen longest ago until at most keep remain; answers
  // how many went.
  size_t prune(size_t keep) {
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0) return 0;
    MDB_cursor* cursor = nullptr;
    if (mdb_cursor_open(txn, files_, &cursor) != 0) {
      mdb_txn_abort(txn);
      return 0;
    }
    std::vector<uint32_t> days;
    MDB_val k, v;
    for (int op = MDB_FIRST; mdb_cursor_get(cursor, &k, &v, static_cast<MDB_cursor_op>(op)) == 0; op = MDB_NEXT) {
      uint32_t day = 0;
      if (v.mv_size == sizeof(StoredValue)) std::memcpy(&day, static_cast<const char*>(v.mv_data) + 4, 4);
      days.push_back(day);
    }
    if (days.size() <= keep) {
      mdb_cursor_close(cursor);
      mdb_txn_abort(txn);
      return 0;
    }
    // Entries older than the cut go; of those on the cut day, as many as needed.
    std::vector<uint32_t> sorted = days;
    const size_t drop = days.size() - keep;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(drop - 1), sorted.end());
    const uint32_t cut = sorted[drop - 1];
    size_t onCut = static_cast<size_t>(std::count_if(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(drop),
                                                     [&](uint32_t d) { return d == cut; }));
    size_t dropped = 0;
    for (int op = MDB_FIRST; mdb_cursor_get(cursor, &k, &v, static_cast<MDB_cursor_op>(op)) == 0;) {
      uint32_t day = 0;
      if (v.mv_size == sizeof(StoredValue)) std::memcpy(&day, static_cast<const char*>(v.mv_data) + 4, 4);
      const bool go = day < cut || (day == cut && onCut > 0);
      if (go) {
        if (day == cut) --onCut;
        if (mdb_cursor_del(cursor, 0) != 0) break;
        ++dropped;
        // After a delete the cursor stands on the next entry.
        op = MDB_GET_CURRENT;
      } else {
        op = MDB_NEXT;
      }
    }
    mdb_cursor_close(cursor);
    return mdb_txn_commit(txn) == 0 ? dropped : 0;
  }

  std::string folder_;
  ContentCacheLimits limits_;
  std::shared_mutex envMutex_;  // shared: lookups; unique: writes and reopening
  MDB_env* env_ = nullptr;
  MDB_dbi files_ = 0;
  MDB_dbi results_ = 0;
  std::mutex staleMutex_;
  std::vector<StoredKey> stale_;
  std::atomic<bool> broken_{false};
  std::string brokenWhy_;
};

}  // namespace

std::shared_ptr<ContentCache> openContentCache(const std::string& folder, const ContentCacheLimits& limits) {
  auto cache = std::make_shared<LmdbContentCache>(folder, limits);
  if (!cache->open()) return nullptr;
  return cache;
}

std::string contentCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return joinPath(xdg, "Twinsweep");
  return joinPath(homeFolder(), ".cache/Twinsweep");
}

namespace {

struct SharedStore {
  std::mutex mutex;
  std::string folder;
  std::shared_ptr<ContentCache> open;
};

SharedStore& sharedStore() {
  // Never destroyed: the store goes with the process. Closing it at exit
  // freed the write buffers LMDB keeps, a page at a time, each free handing
  // a page back to the system (30 ms after a scan that wrote 10,000
  // entries); what was committed is on the disk either way.
  static SharedStore* store = new SharedStore;
  return *store;
}

}  // namespace

std::shared_ptr<ContentCache> sharedContentCache() {
  SharedStore& store = sharedStore();
  std::lock_guard lock(store.mutex);
  const std::string folder = contentCacheFolder();
  if (store.open && folder == store.folder) return store.open;
  // Made with its parent folders, which a fresh home may lack.
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    mkdir(folder.substr(0, at).c_str(), 0700);
  store.open = openContentCache(folder);
  store.folder = folder;
  return store.open;
}

bool clearContentCache(std::string& error) {
  SharedStore& store = sharedStore();
  std::lock_guard lock(store.mutex);
  // A scan still holding the store keeps its own (now nameless) pair of
  // files, as other processes do; the next open begins a new one.
  store.open.reset();
  return removeStoreFiles(contentCacheFolder(), [](const char*) { return true; }, error);
}

}  // namespace platform
