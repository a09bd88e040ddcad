// The content cache: what it answers, what it refuses to trust, and sharing
// one store between processes.
#include "platform/ContentCache.h"

#include <gtest/gtest.h>
#include <lmdb.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {

using platform::ContentCacheEntry;
using platform::ContentCacheKey;
using Entries = std::vector<std::pair<ContentCacheKey, ContentCacheEntry>>;

constexpr int64_t kLongAgo = 1'000'000'000'000'000'000;  // 2001, in ns

ContentCacheKey keyOf(uint64_t inode) { return {7, inode, 4096 + inode, kLongAgo, kLongAgo}; }

ContentCacheEntry entryOf(uint64_t n, bool withMd5) {
  ContentCacheEntry e;
  e.quick = n * 0x9e3779b97f4a7c15ull;
  if (withMd5) {
    e.md5.emplace();
    e.md5->fill(static_cast<uint8_t>(n));
  }
  if (n % 2) e.created = 1.5 * static_cast<double>(n);
  return e;
}

platform::ContentCacheLimits noSettling() {
  platform::ContentCacheLimits l;
  l.settleNanos = 0;
  return l;
}

size_t found(platform::ContentCache& cache, uint64_t from, uint64_t to) {
  std::vector<ContentCacheKey> keys;
  for (uint64_t i = from; i < to; ++i) keys.push_back(keyOf(i));
  size_t n = 0;
  for (const auto& e : cache.lookup(keys)) n += e.has_value();
  return n;
}

size_t filesNamed(const std::string& folder, const std::string& prefix) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    n += name.rfind(prefix, 0) == 0 && !name.ends_with("-lock");
  }
  return n;
}

// Writes into the store's own LMDB file, as another program might.
void withLmdb(const std::string& file, const std::function<void(MDB_txn*)>& change) {
  MDB_env* env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  mdb_env_set_maxdbs(env, 4);
  ASSERT_EQ(mdb_env_open(env, file.c_str(), MDB_NOSUBDIR, 0600), 0);
  MDB_txn* txn = nullptr;
  ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), 0);
  change(txn);
  ASSERT_EQ(mdb_txn_commit(txn), 0);
  mdb_env_close(env);
}

void put(MDB_txn* txn, const char* db, std::string key, std::string value) {
  MDB_dbi dbi;
  ASSERT_EQ(mdb_dbi_open(txn, db, MDB_CREATE, &dbi), 0);
  MDB_val k{key.size(), key.data()}, v{value.size(), value.data()};
  ASSERT_EQ(mdb_put(txn, dbi, &k, &v, 0), 0);
}

}  // namespace

TEST(ContentCache, AnswersWhatWasStoredUnderTheSameFactsOnly) {
  testsupport::TempDir dir;
  {
    auto cache = platform::openContentCache(dir / "c", noSettling());
    ASSERT_TRUE(cache);
    cache->record(Entries{{keyOf(1), entryOf(1, true)}, {keyOf(2), entryOf(2, false)}});
  }
  auto cache = platform::openContentCache(dir / "c", noSettling());  // reopened: it persisted
  ASSERT_TRUE(cache);
  const auto got = cache->lookup(std::vector<ContentCacheKey>{keyOf(1), keyOf(2), keyOf(3)});
  ASSERT_TRUE(got[0] && got[1]);
  EXPECT_EQ(got[0]->quick, entryOf(1, true).quick);
  EXPECT_EQ(got[0]->md5, entryOf(1, true).md5);
  EXPECT_EQ(got[0]->created, 1.5);
  EXPECT_FALSE(got[1]->md5);
  EXPECT_FALSE(got[1]->created);
  EXPECT_FALSE(got[2]);
  // Any fact changed is another file.
  const ContentCacheKey changed[] = {
      {8, 1, 4097, kLongAgo, kLongAgo},     {7, 1, 4098, kLongAgo, kLongAgo},
      {7, 1, 4097, kLongAgo + 1, kLongAgo}, {7, 1, 4097, kLongAgo, kLongAgo + 1},
  };
  for (const auto& e : cache->lookup(changed)) EXPECT_FALSE(e);
}

// Answers come back in the order asked, whatever order the store looks them
// up in (256 sorts before 1 byte by byte): out of order, repeated, in runs
// that step over a few stored keys or many, and past the last one stored.
TEST(ContentCache, AnswersInTheOrderAsked) {
  testsupport::TempDir dir;
  auto cache = platform::openContentCache(dir / "c", noSettling());
  ASSERT_TRUE(cache);
  std::vector<uint64_t> stored = {256, 65536 + 2};
  for (uint64_t i = 1; i <= 40; ++i)
    if (i % 7 != 0) stored.push_back(i);
  Entries entries;
  for (uint64_t i : stored) entries.push_back({keyOf(i), entryOf(i, i % 2 == 0)});
  cache->record(entries);
  const uint64_t asked[] = {3, 65536 + 2, 2, 512, 256, 1, 65536 + 2,           // out of order
                            1, 2, 4, 7, 8, 8, 20, 21, 39, 40, 41, 256, 257,    // ascending, gaps, a repeat
                            65536 + 2, 65536 + 3, 70000, 1, 14, 15};           // past the last, then back
  std::vector<ContentCacheKey> keys;
  for (uint64_t i : asked) keys.push_back(keyOf(i));
  const auto got = cache->lookup(keys);
  ASSERT_EQ(got.size(), keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    const bool known = std::find(stored.begin(), stored.end(), asked[k]) != stored.end();
    ASSERT_EQ(got[k].has_value(), known) << asked[k];
    if (known) {
      EXPECT_EQ(got[k]->quick, entryOf(asked[k], false).quick) << asked[k];
      EXPECT_EQ(got[k]->md5.has_value(), asked[k] % 2 == 0) << asked[k];
    }
  }
}

TEST(ContentCache, FilesChangedJustNowAreNotStored) {
  testsupport::TempDir dir;
  auto cache = platform::openContentCache(dir / "c");
  ASSERT_TRUE(cache);
  ContentCacheKey fresh = keyOf(1);
  fresh.changedNanos = static_cast<int64_t>(std::time(nullptr)) * 1'000'000'000;
  cache->record(Entries{{fresh, entryOf(1, true)}, {keyOf(2), entryOf(2, true)}});
  const auto got = cache->lookup(std::vector<ContentCacheKey>{fresh, keyOf(2)});
  EXPECT_FALSE(got[0]);
  EXPECT_TRUE(got[1]);
}

TEST(ContentCache, StaysWithinItsEntryLimit) {
  testsupport::TempDir dir;
  auto limits = noSettling();
  limits.maxEntries = 100;
  auto cache = platform::openContentCache(dir / "c", limits);
  ASSERT_TRUE(cache);
  for (uint64_t batch = 0; batch < 3; ++batch) {
    Entries e;
    for (uint64_t i = batch * 80; i < batch * 80 + 80; ++i) e.push_back({keyOf(i), entryOf(i, true)});
    cache->record(e);
  }
  const size_t kept = found(*cache, 0, 240);
  EXPECT_LE(kept, 100u);
  EXPECT_GE(kept, 60u);
}

// Whole results: one per question, the last written; the oldest go past the
// limit; none kept for a tree that changed just now; a store written before
// results were kept takes them without losing its files' entries.
TEST(ContentCache, KeepsTheLastResultOfEachQuestion) {
  testsupport::TempDir dir;
  auto limits = noSettling();
  limits.maxResults = 3;
  const std::string folder = dir / "c";
  {
    auto cache = platform::openContentCache(folder, limits);
    ASSERT_TRUE(cache);
    cache->record(Entries{{keyOf(2), entryOf(2, true)}});
  }
  // As an earlier build left it: no results at all.
  withLmdb(folder + "/content.mdb", [](MDB_txn* t) {
    MDB_dbi dbi;
    ASSERT_EQ(mdb_dbi_open(t, "results", 0, &dbi), 0);
    ASSERT_EQ(mdb_drop(t, dbi, 1), 0);
  });
  auto cache = platform::openContentCache(folder, limits);
  ASSERT_TRUE(cache);
  EXPECT_EQ(found(*cache, 2, 3), 1u);
  EXPECT_FALSE(cache->lookupResult("q1"));

  cache->recordResult("q1", "first", kLongAgo);
  cache->recordResult("q1", std::string("second\0", 7), kLongAgo);
  EXPECT_EQ(cache->lookupResult("q1"), std::string("second\0", 7));
  const int64_t now = static_cast<int64_t>(std::time(nullptr)) * 1'000'000'000;
  auto settling = limits;
  settling.settleNanos = 2'000'000'000;
  auto strict = platform::openContentCache(dir / "strict", settling);
  ASSERT_TRUE(strict);
  EXPECT_FALSE(strict->keepsResultsChangedAt(now));
  EXPECT_TRUE(strict->keepsResultsChangedAt(kLongAgo));
  strict->recordResult("q1", "fresh", now);
  EXPECT_FALSE(strict->lookupResult("q1"));

  for (const char* q : {"q2", "q3", "q4"}) cache->recordResult(q, q, kLongAgo);
  EXPECT_FALSE(cache->lookupResult("q1"));  // written longest ago
  for (const char* q : {"q2", "q3", "q4"}) EXPECT_EQ(cache->lookupResult(q), std::string(q));
  EXPECT_EQ(found(*cache, 2, 3), 1u);
  cache.reset();

  // Written four days ago: left for a whole scan, which re-stamps the files.
  const int64_t daysAgo = now - int64_t{4} * 86400 * 1'000'000'000;
  std::string old(reinterpret_cast<const char*>(&daysAgo), sizeof daysAgo);
  withLmdb(folder + "/content.mdb", [&](MDB_txn* t) { put(t, "results", "q2", old + "q2"); });
  cache = platform::openContentCache(folder, limits);
  EXPECT_FALSE(cache->lookupResult("q2"));
  EXPECT_EQ(cache->lookupResult("q3"), std::string("q3"));
}

// A file that fills up long before its entry limit still takes what comes
// last: the entries seen longest ago go, or, for a result, the results
// written longest ago.
TEST(ContentCache, MakesRoomWhenItsFileIsFull) {
  testsupport::TempDir dir;
  auto limits = noSettling();
  limits.mapBytes = size_t(1) << 20;
  limits.maxResults = 100;
  testsupport::LogCapture log;

  auto entries = platform::openContentCache(dir / "entries", limits);
  ASSERT_TRUE(entries);
  constexpr uint64_t kBatch = 1000, kBatches = 40;  // several times what the file holds
  for (uint64_t b = 0; b < kBatches; ++b) {
    Entries e;
    for (uint64_t i = b * kBatch; i < (b + 1) * kBatch; ++i) e.push_back({keyOf(i), entryOf(i, true)});
    entries->record(e);
    EXPECT_EQ(found(*entries, b * kBatch, (b + 1) * kBatch), kBatch) << "batch " << b;
  }
  EXPECT_LT(found(*entries, 0, kBatch), kBatch);
  const std::string small(2000, 's');
  entries->recordResult("q", small, kLongAgo);
  EXPECT_EQ(entries->lookupResult("q"), small);

  // Results of an eighth of the file each, the most one may take.
  auto results = platform::openContentCache(dir / "results", limits);
  ASSERT_TRUE(results);
  for (int r = 0; r < 16; ++r) {
    const std::string result(limits.mapBytes / 8 - 4096, static_cast<char>('a' + r));
    results->recordResult("q" + std::to_string(r), result, kLongAgo);
    EXPECT_TRUE(results->lookupResult("q" + std::to_string(r)) == result) << "result " << r;
  }
  EXPECT_FALSE(results->lookupResult("q0"));
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("cannot store"), std::string::npos) << line;
}

// Files it cannot trust are renamed aside with a log line, never read; the
// store starts anew in their place.
TEST(ContentCache, SetsAsideWhatItCannotTrust) {
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> spoil;
  };
  const ContentCacheKey planted = keyOf(1);
  // As the store lays its keys out: big-endian size, device, inode, times.
  std::string plantedKey;
  for (const uint64_t field : {planted.size, planted.device, planted.inode, static_cast<uint64_t>(planted.modifiedNanos),
                               static_cast<uint64_t>(planted.changedNanos)})
    for (int shift = 56; shift >= 0; shift -= 8) plantedKey.push_back(static_cast<char>(field >> shift));
  const Case cases[] = {
      {"not an LMDB file", [](const std::string& f) { testsupport::writeFile(f, std::string(64 * 1024, 'x')); }},
      {"another program's store",
       [&](const std::string& f) { withLmdb(f, [&](MDB_txn* t) { put(t, nullptr, "settings", "1"); }); }},
      {"another format",
       [&](const std::string& f) { withLmdb(f, [&](MDB_txn* t) { put(t, "meta", "format", "twinsweep content cache v0"); }); }},
      {"a record of the wrong size",
       [&](const std::string& f) { withLmdb(f, [&](MDB_txn* t) { put(t, "files", plantedKey, "short"); }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    const std::string folder = dir / "c";
    {
      auto cache = platform::openContentCache(folder, noSettling());
      ASSERT_TRUE(cache);
      cache->record(Entries{{keyOf(2), entryOf(2, true)}});
    }
    c.spoil(folder + "/content.mdb");
    auto cache = platform::openContentCache(folder, noSettling());
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->lookup(std::vector<ContentCacheKey>{planted})[0]);
    cache->record(Entries{{keyOf(3), entryOf(3, true)}});
    EXPECT_EQ(found(*cache, 3, 4), 1u);
    EXPECT_EQ(found(*cache, 2, 3), 0u) << "nothing of the old file is trusted";
    cache.reset();
    EXPECT_EQ(filesNamed(folder, "content.mdb.broken-"), 1u);
    bool logged = false;
    for (const auto& line : log.lines()) logged |= line.find("set aside") != std::string::npos;
    EXPECT_TRUE(logged);
    // And the new one is sound: it opens without being set aside again.
    EXPECT_EQ(found(*platform::openContentCache(folder, noSettling()), 3, 4), 1u);
    EXPECT_EQ(filesNamed(folder, "content.mdb.broken-"), 1u);
  }
}

TEST(ContentCache, BeginsAnewOverItsOwnOlderFormat) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  const std::string folder = dir / "c";
  platform::openContentCache(folder, noSettling())->record(Entries{{keyOf(2), entryOf(2, true)}});
  // The format record as an earlier build wrote it: the same magic and byte
  // order, version 1.
  std::string format("twinsweep content cache", sizeof "twinsweep content cache");
  for (const uint32_t field : {1u, 0x01020304u, 40u, 40u}) format.append(reinterpret_cast<const char*>(&field), 4);
  withLmdb(folder + "/content.mdb", [&](MDB_txn* t) { put(t, "meta", "format", format); });

  auto cache = platform::openContentCache(folder, noSettling());
  ASSERT_TRUE(cache);
  EXPECT_EQ(found(*cache, 2, 3), 0u);
  cache->record(Entries{{keyOf(3), entryOf(3, true)}});
  EXPECT_EQ(found(*cache, 3, 4), 1u);
  // Not kept for a look later, as a damaged or foreign file is.
  EXPECT_EQ(filesNamed(folder, "content.mdb.broken-"), 0u);
  bool logged = false;
  for (const auto& line : log.lines()) logged |= line.find("older format") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(ContentCache, KeepsOnlyTheNewestFileItSetAside) {
  testsupport::TempDir dir;
  const std::string folder = dir / "c";
  platform::openContentCache(folder, noSettling())->record(Entries{{keyOf(2), entryOf(2, true)}});
  // A link of such a name is not the store's: it stays, and so does what it names.
  testsupport::writeFile(dir / "elsewhere", "keep");
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (folder + "/content.mdb.broken-0-0-0").c_str()), 0);
  for (int round = 0; round < 3; ++round) {
    testsupport::writeFile(folder + "/content.mdb", std::string(64 * 1024, 'x'));
    auto cache = platform::openContentCache(folder, noSettling());
    ASSERT_TRUE(cache);
    cache->record(Entries{{keyOf(3), entryOf(3, true)}});
    EXPECT_EQ(found(*cache, 3, 4), 1u);
  }
  EXPECT_EQ(filesNamed(folder, "content.mdb.broken-"), 2u) << "the newest and the link";
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/content.mdb.broken-0-0-0"));
  EXPECT_EQ(testsupport::readFile(dir / "elsewhere"), "keep");
}

TEST(ContentCache, ProcessesShareOneStore) {
  testsupport::TempDir dir;
  const std::string folder = dir / "c";
  constexpr int kProcesses = 4;
  constexpr uint64_t kEach = 2000;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto cache = platform::openContentCache(folder, noSettling());
      bool ok = cache != nullptr;
      for (uint64_t round = 0; ok && round < 10; ++round) {
        Entries e;
        for (uint64_t i = 0; i < kEach / 10; ++i) {
          const uint64_t n = p * kEach + round * (kEach / 10) + i;
          e.push_back({keyOf(n), entryOf(n, true)});
        }
        cache->record(e);
        ok = found(*cache, p * kEach, p * kEach + (round + 1) * (kEach / 10)) == (round + 1) * (kEach / 10);
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto cache = platform::openContentCache(folder, noSettling());
  ASSERT_TRUE(cache);
  EXPECT_EQ(found(*cache, 0, kProcesses * kEach), kProcesses * kEach);
  EXPECT_EQ(filesNamed(folder, "content.mdb.broken-"), 0u);
}

TEST(ContentCache, LivesInTheUsersCacheFolder) {
  testsupport::TempDir dir;
  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(platform::contentCacheFolder(), dir / "xdg/Twinsweep");
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(platform::contentCacheFolder(), platform::homeFolder() + "/.cache/Twinsweep");
  if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
}
