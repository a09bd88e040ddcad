// The fast scan against a plain reference: one thread, recursion, every
// candidate file digested in full, path texts in an ordinary map, members
// collected by scanning the whole table. Both must give the same groups and
// counters on generated trees, with the content cache and without it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

#include "ScanFixture.h"
#include "engine/ContentKeys.h"
#include "platform/ContentCache.h"
#include "platform/Digest.h"
#include "platform/FileFacts.h"
#include "platform/Paths.h"

using namespace enginetest;
using testsupport::makeDirs;
using testsupport::writeFile;

namespace {

// Maps each path to a key and then groups equal keys. The first letter tells how a key came about:
// F is a file digest, S a size, D a folder's digest over its children, and U a key that matches
// nothing. The letters keep a file's digest from ever equalling a folder's.
struct Reference {
  engine::PreferenceSnapshot prefs;
  std::map<std::string, std::string> table;
  int64_t total = 0;
  uint64_t duplicateCount = 0, wasted = 0;
  std::vector<std::vector<std::string>> groups;
  int uniques = 0;

  // The counter makes each result new (U1, U2 and so on), so two items that must not match cannot
  // do so by chance.
  std::string unique() { return "U" + std::to_string(++uniques); }
  bool isUnique(const std::string& k) const { return k[0] == 'U'; }
  // The path's extension is lowered but the list is not, so MOV is found only through an entry
  // "mov".
  bool extIgnored(const std::string& path) const {
    const auto ext = platform::asciiLower(platform::pathExtension(path));
    return std::find(prefs.ignoreFileTypeList.begin(), prefs.ignoreFileTypeList.end(), ext) !=
           prefs.ignoreFileTypeList.end();
  }
  // A file that cannot be digested gets a unique key, so two unreadable files are not taken for
  // equal.
  std::string fileKey(const std::string& p) {
    auto d = platform::fileMd5(p);
    return d ? "F" + *d : unique();
  }
  // An incomplete count says nothing about equality, so it yields a unique key and not a size that
  // is too small.
  std::string sizeKey(const platform::ContentSize& s, const std::string& ext) {
    return s.complete ? "S" + engine::sizeKey(static_cast<int64_t>(s.bytes), ext) : unique();
  }

  // Returns the folder's key and enters its children in the table on the way. The folder's own
  // entry and count are left to the caller, except for a root, which has no calling folder.
  std::string folder(const std::string& path, bool root) {
    std::map<std::string, std::string> sub;
    bool failed = false;
    std::vector<std::pair<std::string, char>> children;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = path + "/" + name;
        const auto f = platform::lstatFacts(child);
        if (!f) continue;
        // Packages, hidden folders and frameworks become P and are measured as a whole, not
        // entered. Hidden files and items of other kinds are dropped here, so they change neither
        // the parent's key nor the total.
        if (f->kind == platform::ItemKind::Package) children.push_back({child, 'P'});
        else if (f->kind == platform::ItemKind::Folder)
          children.push_back({child, name[0] == '.' || platform::pathExtension(name) == "framework" ? 'P' : 'D'});
        else if (f->kind == platform::ItemKind::Regular && name[0] != '.') children.push_back({child, 'F'});
      }
      closedir(d);
    } else {
      failed = true;
    }
    for (const auto& [child, type] : children) {
      if (type == 'F') {
        // A child with an ignored extension still counts, and its unique key makes the folder
        // around it unique too.
        sub[child] = extIgnored(child) ? unique() : fileKey(child);
        ++total;
      } else if (type == 'D') {
        const auto& ign = prefs.ignoreFolderList;
        // An ignored folder is compared by its full path, is not entered, and counts as one item.
        sub[child] = std::find(ign.begin(), ign.end(), child) != ign.end() ? unique() : folder(child, false);
        ++total;
      } else if (prefs.checkPKG == "y") {
        if (extIgnored(child)) {
          sub[child] = unique();
          ++total;
        } else {
          const auto s = platform::contentSize(child, platform::SizeResource::Data);
          // A package adds the number of items found inside it, where a file or folder adds one.
          total += static_cast<int64_t>(s.items);
          sub[child] = sizeKey(s, platform::pathExtension(child));
        }
      } else {
        // With checkPKG off the item is not counted, but its unique key still keeps each folder
        // above it from matching.
        sub[child] = unique();
      }
    }
    std::string key;
    std::vector<std::string> keys;
    for (const auto& [p, k] : sub) keys.push_back(k);
    // One unique child, or a folder that cannot be opened, makes the whole folder unique: equality
    // can't be shown for a part that was not compared.
    if (failed || std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return isUnique(k); })) {
      key = unique();
    } else {
      // Sorting the keys leaves names out of the result: a folder with x=F1 and y=F2 gets the same
      // key as one with p=F2 and q=F1.
      std::sort(keys.begin(), keys.end());
      std::string joined;
      for (const auto& k : keys) joined += k;
      // Folders without any listed child share the NOHASH digest, so empty folders match each
      // other.
      key = "D" + engine::md5(joined.empty() ? "NOHASH" : joined);
    }
    // These filters decide only what may be listed as a duplicate. They come after the key is
    // made, so a filtered child still counts in its folder's key.
    for (const auto& [p, k] : sub) {
      if (prefs.checkHdn != "y" && platform::isHidden(p)) continue;
      if (extIgnored(p)) continue;
      const auto f = platform::lstatFacts(p);
      // The limit is on allocated size and exact equality passes: with nub 4096, a file of 4096
      // allocated bytes stays. Folders and packages meet the limit later, in group().
      if (f && f->kind == platform::ItemKind::Regular && prefs.nub > static_cast<int64_t>(f->allocatedSize)) continue;
      table[p] = k;
    }
    if (root) {
      table[path] = key;
      ++total;
    }
    return key;
  }

  // Grouping waits until all items are in the table. An item that lies inside another one is then
  // still a single entry, as the path is the table's key, although total counts it both times.
  void deep(const std::vector<std::string>& items) {
    for (const auto& path : items) {
      if (engine::liesInIgnoredFolder(path, prefs.ignoreFolderList)) {
        ++total;
        continue;
      }
      const auto f = platform::lstatFacts(path);
      if (!f) continue;
      const auto name = platform::lastPathComponent(path);
      const auto ext = platform::pathExtension(path);
      if (f->kind == platform::ItemKind::Package) {
        table[path] = extIgnored(path) ? unique() : sizeKey(platform::contentSize(path, platform::SizeResource::Data), ext);
        ++total;
      } else if (f->kind == platform::ItemKind::Regular) {
        // A hidden file named as an item is skipped without being counted, and so is one below the
        // size limit; inside a folder, a small file does count.
        if (name[0] == '.') continue;
        if (extIgnored(path)) {
          table[path] = unique();
          ++total;
          continue;
        }
        if (prefs.nub > static_cast<int64_t>(f->allocatedSize)) continue;
        table[path] = fileKey(path);
        ++total;
      } else if (f->kind == platform::ItemKind::Folder) {
        // Hidden folders are measured by allocated size and frameworks by data size, both without
        // going into them. Other folders are walked as roots.
        if (name[0] == '.') {
          table[path] = sizeKey(platform::contentSize(path, platform::SizeResource::Allocated), ext);
          ++total;
        } else if (ext == "framework") {
          table[path] = sizeKey(platform::contentSize(path, platform::SizeResource::Data), ext);
          ++total;
        } else {
          folder(path, true);
        }
      }
    }
    group();
  }

  // Without subfolders, a folder's key is its total allocated size and not its contents. Unlike
  // deep(), this applies neither ignored extensions nor the size limit to single files; the limit
  // still holds in group().
  void flat(const std::vector<std::string>& items) {
    for (const auto& path : items) {
      if (engine::liesInIgnoredFolder(path, prefs.ignoreFolderList)) {
        ++total;
        continue;
      }
      const auto f = platform::lstatFacts(path);
      if (!f) continue;
      if (f->kind == platform::ItemKind::Regular) {
        if (platform::lastPathComponent(path)[0] == '.') continue;
        table[path] = fileKey(path);
        ++total;
      } else if (f->isFolderLike()) {
        table[path] = sizeKey(platform::contentSize(path, platform::SizeResource::Allocated), platform::pathExtension(path));
        ++total;
      }
    }
    group();
  }

  // Takes paths from the top of the tree downwards, so a pair of equal folders is grouped before
  // anything in them, and their contents then leave the table. The result depends on this order,
  // and the groups are compared in the order they are formed.
  void group() {
    std::vector<std::string> order;
    for (const auto& [p, k] : table) order.push_back(p);
    std::sort(order.begin(), order.end(), engine::pathLess);  // the table's own order
    std::vector<std::string> visit = order;
    // The sort has to be stable: paths with the same number of slashes must keep the order that
    // pathLess gave them.
    std::stable_sort(visit.begin(), visit.end(), [](const std::string& a, const std::string& b) {
      return std::count(a.begin(), a.end(), '/') < std::count(b.begin(), b.end(), '/');
    });
    for (const auto& p : visit) {
      auto it = table.find(p);
      // The path already left the table, as a member of an earlier group or as something below
      // one.
      if (it == table.end()) continue;
      const std::string key = it->second;
      if (isUnique(key)) {
        table.erase(it);
        continue;
      }
      std::vector<std::string> members;
      for (const auto& q : order)
        if (table.count(q) && table[q] == key) members.push_back(q);
      std::vector<std::string> distinct;
      std::set<std::pair<dev_t, ino_t>> seen;
      for (const auto& m : members) {
        const auto f = platform::lstatFacts(m);
        // Hard links to one file share device and inode and take no extra space, so only the first
        // counts. An item whose facts cannot be read is kept as a copy of its own.
        if (!f || seen.insert({f->device, f->inode}).second) distinct.push_back(m);
      }
      // With a1 and hardlink as the only members, one distinct file is left, so no group forms and
      // both names leave the table.
      if (distinct.size() < 2) {
        for (const auto& m : members) table.erase(m);
        continue;
      }
      const int64_t size = static_cast<int64_t>(engine::allocatedSizeOf(members[0]));
      // Removes what lies below each member. The test for a slash right after the member's path
      // spares neighbours: for /t/a it removes /t/a/x but not /t/ab.
      for (const auto& m : members)
        for (auto q = table.begin(); q != table.end();)
          q = q->first.size() > m.size() && q->first.compare(0, m.size(), m) == 0 && q->first[m.size()] == '/'
                  ? table.erase(q)
                  : std::next(q);
      for (const auto& m : members) table.erase(m);
      // Comes after the removals, so the contents of a folder pair that is too small do not turn
      // up as groups of their own.
      if (prefs.nub > size) continue;
      duplicateCount += distinct.size();
      // All copies count, also the one that would be kept: three copies of 4096 bytes add 12288.
      wasted += static_cast<uint64_t>(size) * distinct.size();
      groups.push_back(distinct);
    }
  }
};

// A tree with what matters to keys: duplicated folders with renamed files,
// same-size files that differ in the first or last byte only, large files,
// hard links, hidden items, ignored extensions, packages, frameworks, empty
// files and folders.
void generate(const std::string& root, unsigned seed) {
  // The engine's sequence is fixed by the standard, and taking the remainder avoids the library's
  // distributions, whose results may differ between platforms. A seed therefore gives the same
  // choices everywhere.
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<std::string> pool;
  for (int i = 0; i < 12; ++i) pool.push_back(std::string(static_cast<size_t>(1 + pick(9000)), static_cast<char>('a' + i)));
  const std::string big(200 * 1024, 'B');
  // Three files of 204800 bytes: one plain, one with another first byte, one with another last
  // byte. A comparison by size, or by only one end, would wrongly match some of them.
  for (int variant = 0; variant < 3; ++variant) {
    std::string b = big;
    if (variant == 1) b.front() = 'x';
    if (variant == 2) b.back() = 'x';
    pool.push_back(b);
  }
  pool.push_back("");
  std::vector<std::string> folders{root};
  const char* names[] = {"a", "b", "Doc.txt", "img.jpg", "t.tmp", ".dot", "n", "Z", "m.MOV", "c.db"};
  for (int i = 0; i < 60; ++i) {
    const std::string parent = folders[static_cast<size_t>(pick(static_cast<int>(folders.size())))];
    const int kind = pick(10);
    const std::string name = std::string(names[pick(10)]) + std::to_string(i);
    // Of ten values, three make a folder, one a package, one a framework and five a plain file.
    // The d before a folder's name keeps .dot from making it hidden.
    if (kind < 3) {
      makeDirs(parent + "/d" + name);
      folders.push_back(parent + "/d" + name);
    } else if (kind == 3) {
      // Drawing from only four contents makes equal packages likely.
      writeFile(parent + "/P" + std::to_string(i) + ".app/Contents/x", pool[static_cast<size_t>(pick(4))]);
    } else if (kind == 4) {
      writeFile(parent + "/L" + std::to_string(i) + ".framework/y", pool[static_cast<size_t>(pick(4))]);
    } else {
      writeFile(parent + "/" + name, pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))]);
    }
  }
  // Copies of folders, every file renamed.
  for (int c = 0; c < 4; ++c) {
    // Index 0 is the root and is left out, as copying the root into itself would never end. At
    // least one more folder must exist, or pick would divide by zero.
    const std::string from = folders[static_cast<size_t>(1 + pick(static_cast<int>(folders.size()) - 1))];
    const std::string to = root + "/copy" + std::to_string(c);
    std::vector<std::pair<std::string, std::string>> stack{{from, to}};
    while (!stack.empty()) {
      auto [src, dst] = stack.back();
      stack.pop_back();
      makeDirs(dst);
      DIR* d = opendir(src.c_str());
      while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st {};
        lstat((src + "/" + n).c_str(), &st);
        // Names without a dot get an r in front, so a3 becomes ra3. Names with a dot stay, so
        // hidden items stay hidden and extensions are kept.
        const std::string renamed = n[0] == '.' || n.find('.') != std::string::npos ? n : "r" + n;
        if (S_ISDIR(st.st_mode)) stack.push_back({src + "/" + n, dst + "/" + renamed});
        else writeFile(dst + "/" + renamed, testsupport::readFile(src + "/" + n));
      }
      if (d) closedir(d);
    }
  }
  writeFile(root + "/.hidden", "a1\nb2\n");
  writeFile(root + "/a1", pool[0]);
  link((root + "/a1").c_str(), (root + "/hardlink").c_str());
  symlink("a1", (root + "/symlink").c_str());
  makeDirs(root + "/.hiddenfolder/inner");
  makeDirs(root + "/empty1");
  makeDirs(root + "/empty2");
}

struct Settings {
  const char* subDir;
  const char* hdn;
  const char* pkg;
  int64_t nub;
};

// Scans items with the fixture's settings and compares everything with the
// reference's result on the tree as it is now.
void expectReferenceResult(ScanFixture& f, const std::vector<std::string>& items, const Settings& s) {
  f.pref("checkSubDir", s.subDir);
  f.pref("checkHdn", s.hdn);
  f.pref("checkPKG", s.pkg);
  f.setNub(s.nub);
  f.scan(items);

  Reference ref;
  // The reference takes the preferences that the engine used for this scan, so both work from the
  // same lists and limits.
  ref.prefs = *f.engine.scanSnapshot();
  std::vector<std::string> normal;
  for (const auto& i : items) normal.push_back(platform::absoluteNormalPath(i));
  if (std::string(s.subDir) == "n") ref.flat(normal);
  else ref.deep(normal);

  std::vector<PathSet> want;
  for (const auto& g : ref.groups) {
    PathSet set;
    for (const auto& p : g) set.insert(p.substr(f.dir.path().size() + 1));
    want.push_back(set);
  }
  // Compares the order of the groups as well, while the members of each are compared as sets.
  EXPECT_EQ(f.groups(), want);
  EXPECT_EQ(f.total(), ref.total);
  EXPECT_EQ(f.state.counters.totalDuplicateCount.load(), ref.duplicateCount);
  EXPECT_EQ(f.state.counters.wastedSpaceDuplicates.load(), ref.wasted);
  // Bounded by both lengths, so a different number of groups is reported above and does not lead
  // to reading past an end.
  for (size_t i = 0; i < f.state.duplicateMainArray.size() && i < ref.groups.size(); ++i)
    EXPECT_EQ(f.state.duplicateMainArray[i]->sizeFile, static_cast<int64_t>(engine::allocatedSizeOf(ref.groups[i][0])));
  // Two empty results would agree without testing anything.
  EXPECT_FALSE(want.empty());
}

std::vector<std::string> itemsOf(const ScanFixture& f) {
  // copy0 and copy1 also lie inside tree, so items that overlap are covered. The loose files have
  // equal bytes and lie outside it.
  return {f / "tree", f / "loose1", f / "loose2", f / "tree/copy0", f / "tree/copy1"};
}

void makeTree(ScanFixture& f, unsigned seed) {
  generate(f / "tree", seed);
  writeFile(f / "loose1", "loose");
  writeFile(f / "loose2", "loose");
}

std::vector<std::string> regularFilesBelow(const std::string& root) {
  std::vector<std::string> out, stack{root};
  while (!stack.empty()) {
    const std::string at = stack.back();
    stack.pop_back();
    DIR* d = opendir(at.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st {};
      if (lstat((at + "/" + n).c_str(), &st) != 0) continue;
      // Empty files are left out because the caller changes the last byte of what it gets.
      if (S_ISDIR(st.st_mode)) stack.push_back(at + "/" + n);
      else if (S_ISREG(st.st_mode) && st.st_size > 0) out.push_back(at + "/" + n);
    }
    if (d) closedir(d);
  }
  // readdir gives no fixed order; sorting makes the choice of files to edit repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Equivalence, FastScanMatchesThePlainReference) {
  // The columns are checkSubDir, checkHdn, checkPKG and nub; the last row takes the flat path of
  // the reference.
  const Settings settings[] = {
      {"y", "y", "y", 0}, {"y", "n", "y", 4096}, {"y", "y", "n", 8192}, {"y", "n", "n", 0}, {"n", "y", "y", 0},
  };
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ScanFixture f;
    f.pref("useContentCache", "n");
    makeTree(f, seed);
    for (const auto& s : settings) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " checkSubDir " + s.subDir + " checkHdn " + s.hdn + " checkPKG " +
                   s.pkg + " nub " + std::to_string(s.nub));
      expectReferenceResult(f, itemsOf(f), s);
      // With the cache off, neither a hit nor a miss may be counted.
      EXPECT_EQ(f.state.counters.cacheHits.load() + f.state.counters.cacheMisses.load(), 0u);
    }
  }
}

// With a content cache, cold, warm (the kept result), and warm after files
// changed behind its back, including an edit in place that keeps the size
// and the modification time (only the change time tells).
TEST(Equivalence, CachedScansMatchThePlainReference) {
  const Settings settings[] = {{"y", "y", "y", 0}, {"n", "y", "y", 0}};
  for (unsigned seed = 1; seed <= 3; ++seed) {
    ScanFixture f;
    testsupport::TempDir cacheDir;
    platform::ContentCacheLimits limits;
    limits.settleNanos = 0;  // the tree is seconds old at most
    auto cache = platform::openContentCache(cacheDir / "store", limits);
    ASSERT_TRUE(cache);
    f.engine.setContentCache(cache);
    makeTree(f, seed);
    auto hits = [&] { return f.state.counters.cacheHits.load(); };
    auto misses = [&] { return f.state.counters.cacheMisses.load(); };
    for (const auto& s : settings) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " checkSubDir " + s.subDir);
      expectReferenceResult(f, itemsOf(f), s);
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    {
      SCOPED_TRACE("warm");
      // Nothing has changed since the same settings ran in the loop, so no file may miss and the
      // kept result must be used. The zero misses also rely on the counters starting anew with
      // each scan.
      expectReferenceResult(f, itemsOf(f), settings[0]);
      EXPECT_GT(hits(), 0u);
      EXPECT_EQ(misses(), 0u);
      EXPECT_TRUE(f.state.counters.resultReused.load());
    }
    // Past the file system's clock tick, so that the change times move.
    testsupport::waitForNextFileTime();
    const auto files = regularFilesBelow(f / "tree");
    // At least 13 files give the indexes 0, 4, 8 and 12, so each of the three kinds of edit below
    // happens at least once.
    ASSERT_GT(files.size(), 12u);
    for (size_t i = 0; i < files.size(); i += 4) {
      const std::string& p = files[i];
      struct stat st {};
      ASSERT_EQ(lstat(p.c_str(), &st), 0);
      std::string bytes = testsupport::readFile(p);
      switch (i / 4 % 3) {
        case 0: {
          // Same size, the same modification time afterwards.
          bytes.back() = static_cast<char>(bytes.back() ^ 1);
          writeFile(p, bytes);
          // The times come from the lstat before the write. Setting them back restores the
          // modification time, while the change time moves on and cannot be set this way.
          const timespec times[2] = {st.st_atim, st.st_mtim};
          ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
          break;
        }
        case 1: writeFile(p, bytes + "more"); break;
        // Takes the bytes of the next file in the list, which can create a new match as well as
        // break an old one; the remainder wraps the last index to 0.
        case 2: writeFile(p, testsupport::readFile(files[(i + 1) % files.size()])); break;
      }
    }
    {
      SCOPED_TRACE("warm after changes");
      expectReferenceResult(f, itemsOf(f), settings[0]);
      // Only every fourth file was edited, so both hits and misses must occur, and the kept result
      // no longer applies.
      EXPECT_GT(hits(), 0u);
      EXPECT_GT(misses(), 0u);
      EXPECT_FALSE(f.state.counters.resultReused.load());
    }
  }
}
