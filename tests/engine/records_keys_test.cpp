#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/ContentKeys.h"
#include "engine/Records.h"
#include "support/TestEnv.h"
#include "support/FakeFacts.h"
using testsupport::FakeFacts;

using namespace engine;
using platform::FileFacts;
using platform::ItemKind;

TEST(Records, KindCodes) {
  FakeFacts fs;
  const std::pair<std::pair<const char*, ItemKind>, std::optional<int64_t>> cases[] = {
      {{"/a/p.jpg", ItemKind::Regular}, kKindPhoto},       {{"/a/m.mov", ItemKind::Regular}, kKindMedia},
      {{"/a/d.pdf", ItemKind::Regular}, kKindText},        {{"/a/t.txt", ItemKind::Regular}, kKindText},
      {{"/a/s.c", ItemKind::Regular}, kKindText},          {{"/a/z.zip", ItemKind::Regular}, kKindArchive},
      {{"/a/noext", ItemKind::Regular}, kKindOther},       {{"/a/plain", ItemKind::Folder}, kKindFolder},
      {{"/a/Lib.framework", ItemKind::Folder}, kKindOther}, {{"/a/Tool.app", ItemKind::Package}, kKindOther},
      {{"/a/fifo", ItemKind::Other}, std::nullopt},
  };
  for (const auto& [item, code] : cases) {
    fs.add(item.first, item.second, 1);
    fs.add(std::string(item.first) + "2", item.second, 2);
    auto g = duplicates::initWithURL({item.first, std::string(item.first) + "2"}, 10, fs);
    EXPECT_EQ(g->type, code) << item.first;
  }
  auto gone = duplicates::initWithURL({"/nowhere/a.jpg", "/nowhere/b.jpg"}, 10, fs);
  EXPECT_FALSE(gone->type) << "an original that disappeared has no kind";
}

TEST(Records, OldestFirst) {
  FakeFacts fs;
  fs.add("/t/ten", ItemKind::Regular, 36000);
  fs.add("/t/nine", ItemKind::Regular, 32400);
  fs.add("/t/eleven", ItemKind::Regular, 39600);
  auto g = duplicates::initWithURL({"/t/eleven", "/t/ten", "/t/nine"}, 4096, fs);
  ASSERT_EQ(g->listAll.size(), 3u);
  EXPECT_EQ(g->listAll[0]->urlFile, "/t/nine");
  EXPECT_EQ(g->listAll[1]->urlFile, "/t/ten");
  EXPECT_EQ(g->listAll[2]->urlFile, "/t/eleven");
  EXPECT_EQ(g->original, "/t/nine");
  EXPECT_EQ(g->sizeFile, 4096);
}

TEST(Records, RealFilesGetIdentityAndDate) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "a.txt", "same");
  testsupport::writeFile(dir / std::string("b\xff.txt"), "same");
  auto g = duplicates::initWithURL({dir / "a.txt", dir / std::string("b\xff.txt")}, 4);
  ASSERT_EQ(g->listAll.size(), 2u);
  for (auto& c : g->listAll) {
    EXPECT_TRUE(c->seen.known);
    EXPECT_GT(c->dateFile, 0);
  }
  EXPECT_EQ(g->type, kKindText);
}

TEST(ContentKeys, Forms) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "empty", "");
  EXPECT_EQ(md5(""), fileKey(dir / "empty")) << "empty text and empty file share the digest of no bytes";
  EXPECT_EQ(fileKey(dir / "missing"), kNoHash);
  EXPECT_EQ(sizeKey(0, "framework"), md5("0framework"));
  EXPECT_EQ(sizeKey(2048, "app"), md5("2048app"));
  EXPECT_EQ(pathKey("/a/b"), md5("/a/b"));
}

TEST(ContentKeys, PlaceholdersAreUniqueAndNeverDigests) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    auto p = createRandomBytes();
    EXPECT_NE(p.find('.'), std::string::npos);
    EXPECT_TRUE(seen.insert(p).second) << "placeholders made in the same microsecond must differ";
  }
  EXPECT_NE(*seen.begin(), std::string(kNoHash));
}
