// Results kept in the content cache: used again only for the same question
// over a tree that is still the same, never from a damaged record, and not
// kept from a scan that could not read everything.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "ScanFixture.h"
#include "engine/KeptResult.h"
#include "platform/ContentCache.h"

namespace {

using engine::detail::KeptResult;
using engine::detail::TreeStamp;
using enginetest::ScanFixture;
using testsupport::writeFile;

// Two groups over five members: the counts 2 and 3 add up to the length of members, and created
// holds one date for each member. The cases further down break one of these ties at a time.
KeptResult sample() {
  KeptResult k;
  k.groups = {{2, engine::MatchedBy::Content, 4096}, {3, engine::MatchedBy::Size, 1 << 20}};
  k.members = {0, 4, 1, 2, 3};
  k.created = {1.5, std::nan(""), 2.5, 3.5, 4.5};
  k.measured = {{0, 8192}, {7, 0}};
  k.cacheLooked = 42;
  return k;
}

TEST(KeptResult, ComesBackWholeOrNotAtAll) {
  const TreeStamp stamp{11, 22, 9, 33};
  // Member and folder numbers are indexes into a table of this many entries, so 7 is the last one
  // that fits.
  const uint32_t entries = 8;
  const std::string bytes = engine::detail::encodeKept(stamp, entries, sample());
  {
    const auto back = engine::detail::decodeKept(bytes, stamp, entries);
    ASSERT_TRUE(back);
    const KeptResult want = sample();
    ASSERT_EQ(back->groups.size(), want.groups.size());
    for (size_t g = 0; g < want.groups.size(); ++g)
      EXPECT_EQ(std::tie(back->groups[g].count, back->groups[g].matchedBy, back->groups[g].size),
                std::tie(want.groups[g].count, want.groups[g].matchedBy, want.groups[g].size));
    EXPECT_EQ(back->members, want.members);
    // Compared as bytes because the NaN in the sample equals nothing, itself included: == would
    // fail on a perfect copy.
    EXPECT_EQ(std::memcmp(back->created.data(), want.created.data(), want.created.size() * sizeof(double)), 0);
    EXPECT_EQ(back->measured, want.measured);
    EXPECT_EQ(back->cacheLooked, 42u);
  }
  // bytes is a function so that a record is made inside the loop, under the trace naming its case.
  // stamp and entries are what the reader asks with, which may differ from what was written.
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    TreeStamp stamp;
    uint32_t entries;
  };
  // Flips one bit and keeps the length, so a check of the length alone would not notice.
  auto spoiled = [&](size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  // Encodes the changed result afresh: the bytes are just as encodeKept writes them, and only the
  // values can give the record away.
  auto encoded = [&](auto change) {
    KeptResult k = sample();
    change(k);
    return engine::detail::encodeKept(stamp, entries, k);
  };
  // Against eight entries and five members: index 8 is the first outside the table; groups of 1
  // and 4 still add up to five, so only the lone copy is wrong; counts of 2 and 4 make six, one
  // more than there are members.
  const Case cases[] = {
      {"another tree", [&] { return bytes; }, TreeStamp{11, 23, 9, 33}, entries},
      {"more entries", [&] { return bytes; }, stamp, entries + 1},
      {"cut short", [&] { return bytes.substr(0, bytes.size() - 1); }, stamp, entries},
      {"a byte changed", [&] { return spoiled(bytes.size() / 2); }, stamp, entries},
      {"the magic changed", [&] { return spoiled(0); }, stamp, entries},
      {"empty", [] { return std::string(); }, stamp, entries},
      {"a member past the table", [&] { return encoded([](KeptResult& k) { k.members[1] = 8; }); }, stamp, entries},
      {"a group of one", [&] { return encoded([](KeptResult& k) { k.groups = {{1, {}, 1}, {4, {}, 1}}; }); }, stamp,
       entries},
      {"counts not adding up", [&] { return encoded([](KeptResult& k) { k.groups[1].count = 4; }); }, stamp, entries},
      {"a folder past the table", [&] { return encoded([](KeptResult& k) { k.measured[1].first = 9; }); }, stamp,
       entries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(engine::detail::decodeKept(c.bytes(), c.stamp, c.entries));
  }
}

// cacheDir is built after the fixture and before the constructor's body, so the folder exists when
// the store is opened in it. One object keeps one store over all its scans, which is what lets a
// later scan find an earlier result.
struct CachedScan : ScanFixture {
  testsupport::TempDir cacheDir;
  CachedScan() {
    platform::ContentCacheLimits limits;
    limits.settleNanos = 0;  // the tree is seconds old at most
    engine.setContentCache(platform::openContentCache(cacheDir / "store", limits));
  }
  bool reused() const { return state.counters.resultReused.load(); }
  // Everything a record holds that the scan gave it.
  using Copy = std::tuple<std::string, int64_t, double, double, bool, uint64_t>;
  // Groups and copies stay in the order the scan left them, so comparing two of these with == also
  // compares their order.
  std::vector<std::vector<Copy>> records() const {
    std::vector<std::vector<Copy>> out;
    for (const auto& g : state.duplicateMainArray) {
      out.emplace_back();
      for (const auto& c : g->listAll)
        out.back().emplace_back(c->urlFile, g->sizeFile, c->createdDate, c->modifiedDate, c->createdKnown,
                                static_cast<uint64_t>(c->seen.inode));
    }
    return out;
  }
};

TEST(KeptResult, ARescanUsesItOnlyWhileTheTreeIsTheSame) {
  CachedScan f;
  for (const char* side : {"a", "b"}) {
    f.files({{std::string("tree/") + side + "/one", std::string(5000, 'x')},
             {std::string("tree/") + side + "/two", std::string(3000, 'y')},
             // Hidden files count only in the folders' totals.
             {std::string("tree/") + side + "/.big", std::string(8192, side[0])}});
  }
  const std::vector<std::string> items{f / "tree"};
  testsupport::waitForNextFileTime();
  f.scan(items);
  EXPECT_FALSE(f.reused());
  const auto first = f.records();
  // The differing .big files do not part the two folders, and the equal files inside them are not
  // listed on their own.
  ASSERT_EQ(f.groupSet(), (std::set<enginetest::PathSet>{{"tree/a", "tree/b"}}));
  f.scan(items);
  EXPECT_TRUE(f.reused());
  EXPECT_EQ(f.records(), first);
  // The tree, its two folders and four visible files: 1 + 2 + 4. The scan that reused the result
  // must report the same total as one that walked and compared.
  EXPECT_EQ(f.state.counters.totalCount.load(), 7);

  struct Step {
    const char* what;
    std::function<void()> change;
    std::set<enginetest::PathSet> groups;
  };
  // The steps build on each other. After b/two changes, the folders differ and only the two files
  // named one still match; adding b/three and then removing b/two leaves that so. The first step
  // keeps the groups as they were, which is why the size is checked as well.
  const Step steps[] = {
      // Only the disk's total of the first copy tells.
      {"a hidden file grew", [&] { writeFile(f / "tree/a/.big", std::string(200000, 'a')); },
       {{"tree/a", "tree/b"}}},
      {"a file changed", [&] { writeFile(f / "tree/b/two", std::string(3000, 'z')); },
       {{"tree/a/one", "tree/b/one"}}},
      {"a file came", [&] { writeFile(f / "tree/b/three", std::string(100, 'q')); }, {{"tree/a/one", "tree/b/one"}}},
      {"a file went", [&] { unlink((f / "tree/b/two").c_str()); }, {{"tree/a/one", "tree/b/one"}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    testsupport::waitForNextFileTime();
    s.change();
    f.scan(items);
    EXPECT_FALSE(f.reused());
    EXPECT_EQ(f.groupSet(), s.groups);
    // front() on an empty array would be undefined, so the test ends here if the scan found
    // nothing.
    ASSERT_FALSE(f.state.duplicateMainArray.empty());
    const auto& g = f.state.duplicateMainArray.front();
    EXPECT_EQ(g->sizeFile, static_cast<int64_t>(engine::allocatedSizeOf(g->listAll.front()->urlFile)));
    const auto made = f.records();
    // With nothing changed since, the fresh result must now be the kept one. This also leaves a
    // record for the next step to make stale.
    f.scan(items);
    EXPECT_TRUE(f.reused());
    EXPECT_EQ(f.records(), made);
  }
  // Other settings ask another question.
  f.setNub(1 << 30);
  // No file here comes near a minimum of 1 << 30 bytes, so the kept groups would be a wrong answer
  // though the tree is unchanged.
  f.scan(items);
  EXPECT_FALSE(f.reused());
  EXPECT_TRUE(f.groups().empty());
}

// A file it could not read would be read again: the scan's result is not kept,
// and the next scan says so again.
TEST(KeptResult, NotKeptFromAScanThatCouldNotReadAFile) {
  testsupport::TempDir tree;
  writeFile(tree / "a", std::string(5000, 'x'));
  writeFile(tree / "b", std::string(5000, 'x'));
  writeFile(tree / "locked", std::string(5000, 'x'));
  chmod((tree / "locked").c_str(), 0);
  testsupport::waitForNextFileTime();
  // The mode of 0 stops only a process that lacks the capability to override permissions. Failed
  // checks are added up and returned, so 0 means that both runs passed all three.
  const int status = testsupport::runWithoutFileCapabilities([&] {
    // Shared by both runs: the second would find a result the first had kept.
    CachedScan f;
    int fails = 0;
    for (int run = 0; run < 2; ++run) {
      // Drops the first run's lines, so the second has to report the locked file itself.
      f.quiet.clear();
      f.scan({tree.path()});
      fails += f.reused();
      fails += f.groups().size() != 1;
      bool said = false;
      for (const auto& line : f.quiet.lines()) said |= line.find("locked: could not be read") != std::string::npos;
      fails += !said;
    }
    return fails;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
