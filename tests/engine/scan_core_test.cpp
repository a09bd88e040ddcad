// The scan core as the menu pipeline drives it: the walk options, the photo
// variant and the grouping pass on its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "engine/ScanCore.h"
#include "engine/ScanStages.h"
#include "platform/FileFacts.h"
#include "platform/Paths.h"
#include "support/TestEnv.h"

using namespace engine;
using testsupport::makeDirs;
using testsupport::writeFile;

namespace {

struct CoreRun {
  std::vector<std::set<std::string>> groups;
  std::vector<int64_t> sizes;
  int64_t total = 0;
  uint64_t started = 0, visited = 0;
  std::vector<std::string> roots;
};

CoreRun run(const testsupport::TempDir& dir, const std::vector<std::string>& items, const PreferenceSnapshot& prefs,
            const WalkOptions& walk) {
  ScanCounters counters;
  std::atomic<bool> stop{false};
  CandidateTable table;
  std::vector<std::string> paths;
  for (const auto& i : items) paths.push_back(dir / i);
  fillCandidateTable(paths, prefs, walk, counters, stop, table);
  CoreRun out;
  out.total = counters.totalCount.load();
  out.roots = table.keptRoots();
  GroupingProgress progress;
  progress.started = [&](uint64_t n) { out.started = n; };
  progress.visited = [&](uint64_t n) { out.visited = n; };
  for (const auto& g : groupCandidates(table, prefs.nub, progress, stop)) {
    std::set<std::string> s;
    for (const auto& p : g.paths) s.insert(p.substr(dir.path().size() + 1));
    out.groups.push_back(s);
    out.sizes.push_back(g.size);
  }
  EXPECT_TRUE(table.empty());
  return out;
}

PreferenceSnapshot prefsWith(int64_t nub) {
  PreferenceSnapshot p;
  p.nub = nub;
  p.ignoreFileTypeList = {"tmp"};
  return p;
}

}  // namespace

TEST(ScanCore, PhotoVariantKeepsImageAndMediaFilesAtOrAboveTheMinimum) {
  testsupport::TempDir dir;
  const std::string photo(9000, 'p');
  writeFile(dir / "Pictures/a.jpg", photo);
  writeFile(dir / "Pictures/sub/b.JPG", photo);
  writeFile(dir / "Pictures/.hidden.jpg", photo);     // hidden items are included
  writeFile(dir / "Pictures/Lib.app/inner.jpg", photo);  // so are package insides
  writeFile(dir / "Pictures/c.txt", photo);           // not an image: neither stored nor counted
  writeFile(dir / "Pictures/small.jpg", "tiny");      // below nub: neither stored nor counted
  writeFile(dir / "Pictures/x.tmp", photo);           // ignored: counted only
  writeFile(dir / "Pictures/movie.mov", std::string(9000, 'm'));
  writeFile(dir / "Pictures/folder.jpg/clip.mp4", std::string(9000, 'm'));
  writeFile(dir / "notes.txt", photo);                // a listed file is not type-tested
  WalkOptions walk;
  walk.variant = WalkOptions::Variant::Photo;
  const auto r = run(dir, {"Pictures", "notes.txt"}, prefsWith(8192), walk);
  EXPECT_EQ(r.groups, (std::vector<std::set<std::string>>{
                          {"notes.txt", "Pictures/a.jpg", "Pictures/sub/b.JPG", "Pictures/.hidden.jpg", "Pictures/Lib.app/inner.jpg"},
                          {"Pictures/movie.mov", "Pictures/folder.jpg/clip.mp4"}}));
  EXPECT_EQ(r.total, 4 + 1 + 2 + 1);
  EXPECT_EQ(r.started, 7u);
  EXPECT_EQ(r.visited, 7u);
}

TEST(ScanCore, MenuPipelineOptions) {
  testsupport::TempDir dir;
  writeFile(dir / "A/x", "same");
  writeFile(dir / "A/S/y", "other");
  writeFile(dir / "B/x", "same");
  writeFile(dir / "B/S/y", "other");
  writeFile(dir / "ign/f", "flat");
  writeFile(dir / "g", "flat");
  for (bool before : {false, true}) {
    SCOPED_TRACE(before ? "counted before" : "counted after");
    WalkOptions walk;
    walk.countFolderBeforeChildren = before;
    walk.keepRootNodes = before;
    const auto r = run(dir, {"A", "B"}, prefsWith(0), walk);
    EXPECT_EQ(r.groups, (std::vector<std::set<std::string>>{{"A", "B"}}));
    EXPECT_EQ(r.sizes, (std::vector<int64_t>{static_cast<int64_t>(allocatedSizeOf(dir / "A"))}));
    EXPECT_EQ(r.total, 2 * 4);  // the totals do not depend on when a folder counts
    const std::vector<std::string> kept = before ? std::vector<std::string>{dir / "A", dir / "B"} : std::vector<std::string>{};
    EXPECT_EQ(r.roots, kept);
  }
  // The menu pipeline's flat variant compares items inside ignored folders too.
  auto prefs = prefsWith(0);
  prefs.ignoreFolderList = {dir / "ign"};
  WalkOptions flat;
  flat.variant = WalkOptions::Variant::Flat;
  EXPECT_TRUE(run(dir, {"ign/f", "g"}, prefs, flat).groups.empty());
  flat.flatChecksIgnoredFolders = false;
  EXPECT_EQ(run(dir, {"ign/f", "g"}, prefs, flat).groups, (std::vector<std::set<std::string>>{{"ign/f", "g"}}));
}

TEST(ScanCore, AStoppedScanGivesNoGroups) {
  testsupport::TempDir dir;
  writeFile(dir / "a", "x");
  writeFile(dir / "b", "x");
  ScanCounters counters;
  std::atomic<bool> stop{true};
  CandidateTable table;
  // Stopped before the walk, and stopped between the walk and the grouping:
  // the grouping's own check must hold back the group the table holds.
  fillCandidateTable({dir / "a", dir / "b"}, prefsWith(0), WalkOptions{}, counters, stop, table);
  EXPECT_TRUE(groupCandidates(table, 0, {}, stop).empty());
  stop = false;
  fillCandidateTable({dir / "a", dir / "b"}, prefsWith(0), WalkOptions{}, counters, stop, table);
  ASSERT_EQ(table.size(), 2u);
  stop = true;
  EXPECT_TRUE(groupCandidates(table, 0, {}, stop).empty());
  stop = false;
  fillCandidateTable({dir / "a", dir / "b"}, prefsWith(0), WalkOptions{}, counters, stop, table);
  EXPECT_EQ(groupCandidates(table, 0, {}, stop).size(), 1u);
}

// Another process may swap a file between the walk and its read: what is
// then read is not the file the walk saw, and is not taken for it. a and b
// differ as walked; b's place then holds a copy of a. Files side by side
// are read through their folder, a file alone in its folder by its path.
TEST(ScanCore, AFileSwappedAfterTheWalkIsNotReadAsTheOneWalked) {
  const std::pair<const char*, size_t> cases[] = {
      // read whole; head and tail, then digested
      {"", 300}, {"", 300000}, {"apart/", 300}, {"apart/", 300000}};
  for (const auto& [folderOfB, size] : cases) {
    SCOPED_TRACE(std::string(folderOfB) + "b, " + std::to_string(size) + " bytes");
    testsupport::TempDir dir;
    const std::string a(size, 'a'), b = dir / (std::string(folderOfB) + "b");
    if (*folderOfB) makeDirs(dir / folderOfB);
    writeFile(dir / "a", a);
    writeFile(b, std::string(size, 'b'));
    ScanCounters counters;
    std::atomic<bool> stop{false};
    CandidateTable table;
    auto& t = table.impl();
    const PreferenceSnapshot prefs = prefsWith(0);
    std::vector<uint32_t> pending = detail::walk(t, {dir.path()}, prefs, WalkOptions{}, counters, stop);
    writeFile(dir / "swap", a);
    ASSERT_EQ(std::rename((dir / "swap").c_str(), b.c_str()), 0);
    detail::makeContentKeys(t, std::move(pending), prefs, WalkOptions{}, counters, stop);
    detail::makeFolderKeys(t);
    t.inTable = 0;
    for (size_t i = 0; i < t.nodes.size(); ++i) t.inTable += (t.nodes[i].flags & detail::kInTable) != 0;
    EXPECT_TRUE(groupCandidates(table, 0, {}, stop).empty());
    EXPECT_EQ(t.itemErrors.failed(), 1u) << "b changed while it was read";
  }
}

// Memory that runs out on a walker thread ends the fill with a failure the
// table reports, not the process. The limit is set in a child process.
TEST(ScanCore, MemoryRunningOutDuringTheWalkIsAFailureNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit and the sanitizer's shadow memory do not mix";
#else
  testsupport::TempDir dir;
  for (int d = 0; d < 200; ++d) {
    const std::string folder = dir / ("d" + std::to_string(d));
    makeDirs(folder);
    for (int i = 0; i < 100; ++i) close(open((folder + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScanCounters counters;
    std::atomic<bool> stop{false};
    CandidateTable table;
    const PreferenceSnapshot prefs = prefsWith(0);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    // Room for little more than what the process holds now.
    const rlimit limit{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (2u << 20),
                       static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (2u << 20)};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    fillCandidateTable({dir.path()}, prefs, WalkOptions{}, counters, stop, table);
    _exit(table.failure().empty() ? 1 : table.empty() ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure reported, 2: a failed fill left a table, 3: no limit";
#endif
}

// The records take the birth times the content pass read: each member's must
// be its own, hard links and files of several folders included.
TEST(ScanCore, RecordsCarryEachMembersOwnBirthTime) {
  testsupport::TempDir dir;
  makeDirs(dir / "a/b");
  makeDirs(dir / "c");
  const std::string small(3000, 's'), large(200000, 'l');
  for (const char* p : {"a/one", "a/b/two", "c/three"}) writeFile(dir / p, small);
  for (const char* p : {"a/big", "c/big2"}) writeFile(dir / p, large);
  ASSERT_EQ(link((dir / "a/one").c_str(), (dir / "c/one-link").c_str()), 0);
  ScanCounters counters;
  std::atomic<bool> stop{false};
  CandidateTable table;
  PreferenceSnapshot prefs = prefsWith(0);
  fillCandidateTable({dir.path()}, prefs, WalkOptions{}, counters, stop, table);
  auto groups = groupCandidates(table, 0, {}, stop);
  for (const auto& g : groups)
    for (const auto& created : g.created) EXPECT_TRUE(created) << "read by the scan, not looked up again";
  const GroupList records = makeGroupRecords(std::move(groups), stop);
  size_t members = 0;
  for (const auto& g : records) {
    for (const auto& c : g->listAll) {
      const auto facts = platform::lstatFacts(c->urlFile);
      ASSERT_TRUE(facts && facts->creationSeconds) << "the file system here records birth times";
      EXPECT_EQ(c->dateFile, *facts->creationSeconds) << c->urlFile;
      EXPECT_TRUE(c->seen.known);
      ++members;
    }
  }
  EXPECT_EQ(members, 5u) << "one, two, three (the link is the same file as one), big, big2";
}

// The grouping sorts keys by a word of each: keys with the same word but
// another tail, or another form, must still make separate groups.
TEST(ScanCore, KeysSharingTheirSortWordStayApart) {
  using F = detail::KeyForm;
  auto key = [](F form, uint8_t fill) {
    detail::Key k;
    k.form = form;
    k.digest.fill(fill);
    return k;
  };
  // The word is the first eight bytes XORed with what the rest and the form
  // give: a first half can be picked to match any word.
  auto withWord = [&](F form, uint8_t tail, uint64_t word) {
    detail::Key k = key(form, tail);
    std::fill_n(k.digest.begin(), 8, 0);
    const uint64_t first = word ^ detail::sortWord(k);
    std::memcpy(k.digest.data(), &first, sizeof first);
    return k;
  };
  const detail::Key a = key(F::File, 0x5a);
  const detail::Key b = withWord(F::File, 0x11, detail::sortWord(a));
  const detail::Key c = withWord(F::Folder, 0x5a, detail::sortWord(a));
  ASSERT_EQ(detail::sortWord(b), detail::sortWord(a));
  ASSERT_EQ(detail::sortWord(c), detail::sortWord(a));
  const detail::Key lone = key(F::File, 0x22);
  detail::Key none, unique;
  unique.form = F::Unique;
  const std::vector<detail::Key> keys = {a, b, none, a, c, lone, b, unique, c, none, a, unique};
  const auto shared = detail::sharedKeys(static_cast<uint32_t>(keys.size()), [&](uint32_t e) -> const detail::Key& { return keys[e]; });
  std::set<std::vector<uint32_t>> runs;
  for (const auto& [from, to] : shared.runs)
    runs.insert(std::vector<uint32_t>(shared.members.begin() + from, shared.members.begin() + to));
  EXPECT_EQ(runs, (std::set<std::vector<uint32_t>>{{0, 3, 10}, {1, 6}, {4, 8}}));
  EXPECT_EQ(shared.members.size(), 7u) << "keys nobody else has, and no keys, are left out";
}

// Large files with the same first and last blocks are digested one per run
// and the others compared with its bytes: only true copies may share a
// group, wherever another differs, and an unreadable one is left out.
TEST(ScanCore, FilesSharingTheirEndsGroupOnlyWithTrueCopies) {
  testsupport::TempDir dir;
  constexpr size_t kSize = 300 * 1024 + 123;
  std::string bytes(kSize, '\0');
  uint32_t x = 7;
  for (char& ch : bytes) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  auto flipped = [&](size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 1);
    return b;
  };
  // Copies are spread over folders, as a lane reads its leader by folder.
  for (const char* copy : {"a/1", "b/2", "c/3", "d/4", "e/5", "f/6", "g/7"}) writeFile(dir / copy, bytes);
  writeFile(dir / "a/middle", flipped(kSize / 2));
  writeFile(dir / "b/middle", flipped(kSize / 2));
  writeFile(dir / "c/afterFirstBlock", flipped(4096));
  writeFile(dir / "d/beforeLastBlock", flipped(kSize - 4097));
  writeFile(dir / "e/locked", bytes);
  chmod((dir / "e/locked").c_str(), 0);
  PreferenceSnapshot prefs = prefsWith(0);
  prefs.useContentCache = false;
  const int status = testsupport::runWithoutFileCapabilities([&] {
    const CoreRun r = run(dir,
                          {"a/1", "b/2", "c/3", "d/4", "e/5", "f/6", "g/7", "a/middle", "b/middle",
                           "c/afterFirstBlock", "d/beforeLastBlock", "e/locked"},
                          prefs, {});
    const std::set<std::set<std::string>> want{{"a/1", "b/2", "c/3", "d/4", "e/5", "f/6", "g/7"},
                                               {"a/middle", "b/middle"}};
    const std::set<std::set<std::string>> got(r.groups.begin(), r.groups.end());
    return got == want ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// Enough keys for the pool's blocks, with one key's run spanning several of
// them and another key of the same word mixed into it.
TEST(ScanCore, SharedKeysAcrossBlocksMatchAPlainGrouping) {
  using F = detail::KeyForm;
  auto key = [](F form, uint32_t n) {
    detail::Key k;
    k.form = form;
    std::memcpy(k.digest.data(), &n, sizeof n);
    k.digest[15] = 0x77;
    return k;
  };
  const detail::Key big = key(F::File, 1);
  detail::Key twin = key(F::File, 2);
  std::memset(twin.digest.data(), 0, 8);
  twin.digest[9] = 0x33;  // another second half, the first picked to match the word
  const uint64_t first = detail::sortWord(big) ^ detail::sortWord(twin);
  std::memcpy(twin.digest.data(), &first, sizeof first);
  ASSERT_EQ(detail::sortWord(twin), detail::sortWord(big));
  ASSERT_FALSE(twin == big);
  std::vector<detail::Key> keys;
  for (uint32_t e = 0; e < 90'000; ++e) {
    if (e % 3 == 0 && e < 60'000) keys.push_back(e % 999 == 0 ? twin : big);
    else if (e % 7 == 0) keys.push_back(key(F::Folder, e));  // alone
    else if (e % 11 == 0) keys.push_back(detail::Key{});
    else keys.push_back(key(F::File, 1000 + e / 4));
  }
  std::map<std::vector<uint8_t>, std::vector<uint32_t>> plain;
  for (uint32_t e = 0; e < keys.size(); ++e) {
    if (!keys[e].comparable()) continue;
    std::vector<uint8_t> bytes(keys[e].digest.begin(), keys[e].digest.end());
    bytes.push_back(static_cast<uint8_t>(keys[e].form));
    plain[bytes].push_back(e);
  }
  std::set<std::vector<uint32_t>> expected;
  for (const auto& [bytes, entries] : plain)
    if (entries.size() > 1) expected.insert(entries);
  const auto shared = detail::sharedKeys(static_cast<uint32_t>(keys.size()), [&](uint32_t e) -> const detail::Key& { return keys[e]; });
  std::set<std::vector<uint32_t>> runs;
  for (const auto& [from, to] : shared.runs)
    runs.insert(std::vector<uint32_t>(shared.members.begin() + from, shared.members.begin() + to));
  EXPECT_EQ(runs.size(), shared.runs.size()) << "no run twice";
  EXPECT_EQ(expected.size(), runs.size());
  EXPECT_TRUE(runs == expected);
}

TEST(ScanCore, AWideTreeIsOrderedAndGroupedAsOne) {
  // Enough entries for the table order to be made in subtrees on the pool,
  // one of them far larger than the others: the order must still be the
  // paths' order, and each folder's range must still hold what lies below
  // it (a duplicated folder hides its files).
  testsupport::TempDir dir;
  auto leaf = [](int a, int b, int c) {
    return "R/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
  };
  size_t files = 0;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b)
      for (int c = 0; c < 10; ++c)
        for (int f = 0; f < 8; ++f, ++files) {
          const bool copied = (a == 1 && b == 2 && c == 3) || (a == 8 && b == 5 && c == 0);
          const std::string name = leaf(a, b, c) + "/f" + std::to_string(f);
          writeFile(dir / name, copied ? "copied " + std::to_string(f) : "own " + name);
        }
  writeFile(dir / (leaf(0, 0, 0) + "/f0"), "twin");
  writeFile(dir / (leaf(9, 9, 9) + "/f7"), "twin");
  // Two equal folders at the top, their insides swept apart from them.
  for (const char* top : {"R/x", "R/y"})
    for (const char* name : {"/s/t/g0", "/s/t/g1"}) writeFile(dir / (std::string(top) + name), name);
  // One folder holding more than a thread's share, with two equal folders
  // inside it.
  auto deep = [](int v, int u) { return "R/z/w/v" + std::to_string(v) + "/u" + std::to_string(u); };
  for (int v = 0; v < 10; ++v)
    for (int u = 0; u < 10; ++u)
      for (int f = 0; f < 55; ++f, ++files) {
        const bool copied = (v == 2 && u == 3) || (v == 7 && u == 1);
        const std::string name = deep(v, u) + "/f" + std::to_string(f);
        writeFile(dir / name, copied ? "deep copy " + std::to_string(f) : "own " + name);
      }

  PreferenceSnapshot prefs = prefsWith(0);
  ScanCounters counters;
  std::atomic<bool> stop{false};
  CandidateTable table;
  fillCandidateTable({dir / "R"}, prefs, WalkOptions{}, counters, stop, table);
  const auto entries = table.entries();
  ASSERT_EQ(entries.size(), 1 + 10 + 100 + 1000 + files + 2 * 5 + 2 + 10 + 100);
  for (size_t i = 1; i < entries.size(); ++i)
    ASSERT_TRUE(pathLess(entries[i - 1].first, entries[i].first)) << entries[i - 1].first << " / " << entries[i].first;

  GroupingProgress progress;
  std::set<std::set<std::string>> groups;
  for (const auto& g : groupCandidates(table, prefs.nub, progress, stop)) {
    std::set<std::string> s;
    for (const auto& p : g.paths) s.insert(p.substr(dir.path().size() + 1));
    groups.insert(s);
  }
  const std::set<std::set<std::string>> expected{{leaf(1, 2, 3), leaf(8, 5, 0)},
                                                 {leaf(0, 0, 0) + "/f0", leaf(9, 9, 9) + "/f7"},
                                                 {"R/x", "R/y"},
                                                 {deep(2, 3), deep(7, 1)}};
  EXPECT_EQ(groups, expected);
}
