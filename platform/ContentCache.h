#pragma once
// What the scan learnt of a file's content, kept across runs: its quick hash
// and, once read whole, its MD5, keyed by the facts that change whenever the
// content may have (device, inode, size, modification and change times). A
// file whose facts changed is simply not found. The store is a cache: deleting
// it loses nothing, and an entry is never read unless its record is sound.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Md5Lanes.h"

namespace platform {

struct ContentCacheKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;
};

struct ContentCacheEntry {
  uint64_t quick = 0;  // the scan's quick hash of the file
  std::optional<Md5Digest> md5;
  std::optional<double> created;  // birth time, when the file system records one
};

class ContentCache {
 public:
  virtual ~ContentCache() = default;
  // The entries found for keys, in their order. Safe from several threads.
  virtual std::vector<std::optional<ContentCacheEntry>> lookup(std::span<const ContentCacheKey> keys) = 0;
  // Stores entries in one transaction, replacing those of the same keys.
  virtual void record(std::span<const std::pair<ContentCacheKey, ContentCacheEntry>> entries) = 0;

  // A whole scan's result, kept under the question it answered (a digest of
  // what was scanned, and how): the last one per question, the ones written
  // longest ago dropped past ContentCacheLimits::maxResults, and none found
  // once it is a few days old. The caller checks that a result still fits
  // the tree it sees before using it; fits, when given, is asked first on
  // the stored bytes, and nothing is copied out when it says no.
  using ResultFits = std::function<bool(std::string_view)>;
  virtual std::optional<std::string> lookupResult(std::string_view /*question*/, const ResultFits& /*fits*/ = {}) {
    return std::nullopt;
  }
  // Whether a result resting on changes up to newestNanos would be stored:
  // not while the latest of them is within the settling time.
  virtual bool keepsResultsChangedAt(int64_t /*newestNanos*/) const { return false; }
  // Stored when keepsResultsChangedAt(newestNanos).
  virtual void recordResult(std::string_view /*question*/, std::string_view /*result*/, int64_t /*newestNanos*/) {}
};

struct ContentCacheLimits {
  size_t maxEntries = 4'000'000;      // past this the entries seen longest ago go
  size_t mapBytes = size_t(2) << 30;  // the most the file may grow to
  // Files changed this recently are not stored: one changed again within the
  // file system's clock tick would keep the facts it was stored under.
  int64_t settleNanos = 2'000'000'000;
  size_t maxResults = 8;
};

// The store in folder (made when missing), an LMDB file shared safely by
// every process that opens it. A corrupt or foreign file is renamed aside
// (with a log line) and a new one begun. Null when nothing can be opened.
// One process must open a given folder once: use sharedContentCache.
std::shared_ptr<ContentCache> openContentCache(const std::string& folder, const ContentCacheLimits& limits = {});

// $XDG_CACHE_HOME/Twinsweep when that is absolute, else ~/.cache/Twinsweep.
std::string contentCacheFolder();

// The process's store in contentCacheFolder(), opened on first use (again
// when that folder changed). Null when it cannot be opened.
std::shared_ptr<ContentCache> sharedContentCache();

// Deletes the store's files in contentCacheFolder() (nothing else there) and
// lets go of the process's store, so the next scan starts an empty one. False
// with the reason when a file could not be deleted.
bool clearContentCache(std::string& error);

}  // namespace platform
