/*
 * Checks what a group record says of its copies, and the text forms of the keys that content is
 * compared by. Groups are built from fake facts, from what a scan saw with no other facts to ask,
 * or from real files, and then read for their kind, order, original and size. Copies stand oldest
 * first, and those of equal date keep the order they were given in. The key test sets binary keys
 * beside the text they must print as, then shows that the form is part of a key's identity.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/ContentKeys.h"
#include "engine/Records.h"
#include "platform/FileFacts.h"
#include "support/TestEnv.h"
#include "support/FakeFacts.h"
using testsupport::FakeFacts;

using namespace engine;
using platform::FileFacts;
using platform::ItemKind;

TEST(Records, KindCodes) {
  FakeFacts fs;
  // The name alone does not decide: a plain folder has a kind of its own, while one named
  // .framework counts as other, as does a package. A fifo has no kind at all.
  const std::pair<std::pair<const char*, ItemKind>, std::optional<int64_t>> cases[] = {
      {{"/a/p.jpg", ItemKind::Regular}, kKindPhoto},       {{"/a/m.mov", ItemKind::Regular}, kKindMedia},
      {{"/a/d.pdf", ItemKind::Regular}, kKindText},        {{"/a/t.txt", ItemKind::Regular}, kKindText},
      {{"/a/s.c", ItemKind::Regular}, kKindText},          {{"/a/z.zip", ItemKind::Regular}, kKindArchive},
      {{"/a/noext", ItemKind::Regular}, kKindOther},       {{"/a/plain", ItemKind::Folder}, kKindFolder},
      {{"/a/Lib.framework", ItemKind::Folder}, kKindOther}, {{"/a/Tool.app", ItemKind::Package}, kKindOther},
      {{"/a/fifo", ItemKind::Other}, std::nullopt},
  };
  const FakeFacts nothing;  // the scan's facts alone, nothing looked up
  for (const auto& [item, code] : cases) {
    // The item is dated 1 and its partner 2, so the item is the original. The partner's name ends
    // in jpg2 or the like, so the group's kind has to come from the original.
    fs.add(item.first, item.second, 1);
    fs.add(std::string(item.first) + "2", item.second, 2);
    auto g = duplicates::initWithURL({item.first, std::string(item.first) + "2"}, 10, fs);
    EXPECT_EQ(g->type, code) << item.first;
    // The same kinds once more, this time from the identity alone, as nothing has no facts to
    // give.
    FileIdentity seen;
    seen.kind = item.second;
    seen.known = true;
    auto scanned = duplicates::initWithURL({item.first, std::string(item.first) + "2"}, 10, std::vector<FileIdentity>{seen, seen},
                                              std::vector<std::optional<double>>{1.0, 2.0}, nothing);
    EXPECT_EQ(scanned->type, code) << item.first << " as the scan saw it";
  }
  // fs was never told of these paths, and the .jpg in the name must not be enough to give a kind.
  auto gone = duplicates::initWithURL({"/nowhere/a.jpg", "/nowhere/b.jpg"}, 10, fs);
  EXPECT_FALSE(gone->type) << "an original that disappeared has no kind";

  // One group of many extensions, some coming back: each copy keeps its own.
  std::vector<std::string> paths;
  std::vector<FileIdentity> seen;
  std::vector<std::optional<double>> born;
  // The repeated txt and zip must find their kind again after others came between, and JPG counts
  // the same as jpg.
  const std::pair<const char*, Kind> mixed[] = {{"a.jpg", kKindPhoto}, {"b.txt", kKindText},  {"c.mov", kKindMedia},
                                                {"d.zip", kKindArchive}, {"e", kKindOther},     {"f.JPG", kKindPhoto},
                                                {"g.txt", kKindText},   {"h.pdf", kKindText},  {"i.zip", kKindArchive}};
  for (const auto& [name, kind] : mixed) {
    paths.push_back(std::string("/m/") + name);
    seen.emplace_back().known = true;
    seen.back().kind = ItemKind::Regular;
    // The size is taken before the push, so the dates run 0, 1, 2 and on. Rising dates leave the
    // copies in input order, which the comparison by index below relies on.
    born.push_back(static_cast<double>(born.size()));
  }
  auto many = duplicates::initWithURL(std::move(paths), 10, seen, born, nothing);
  // Ends the test before the loop could index past a shorter list.
  ASSERT_EQ(many->listAll.size(), std::size(mixed));
  for (size_t i = 0; i < std::size(mixed); ++i)
    EXPECT_EQ(kindOf(*many->listAll[i]), mixed[i].second) << many->listAll[i]->urlFile;
}

TEST(Records, EqualDatesKeepTheirOrder) {
  for (const size_t copies : {5u, 40u}) {  // sorted in place, and by stable_sort
    std::vector<std::string> paths;
    std::vector<FileIdentity> seen(copies);
    std::vector<std::optional<double>> born;
    for (size_t i = 0; i < copies; ++i) {
      paths.push_back("/e/" + std::to_string(i));
      seen[i].known = true;
      // Whole-number division makes the ties: five copies get the dates 1, 1, 1, 0, 0, so the
      // right order is 3, 4, 0, 1, 2.
      born.push_back(static_cast<double>((copies - i) / 3));  // newest first, three to a date
    }
    auto g = duplicates::initWithURL(std::move(paths), 10, seen, born, FakeFacts());
    for (size_t i = 1; i < copies; ++i) {
      const duplicateFile &a = *g->listAll[i - 1], &b = *g->listAll[i];
      ASSERT_LE(a.dateFile, b.dateFile) << copies << " copies";
      if (a.dateFile == b.dateFile) {
        // Skips the three characters of "/e/" and compares numbers, since as text "10" would come
        // before "9".
        EXPECT_LT(std::stoul(a.urlFile.substr(3)), std::stoul(b.urlFile.substr(3))) << copies << " copies";
      }
    }
  }
}

TEST(Records, OldestFirst) {
  FakeFacts fs;
  fs.add("/t/ten", ItemKind::Regular, 36000);
  fs.add("/t/nine", ItemKind::Regular, 32400);
  fs.add("/t/eleven", ItemKind::Regular, 39600);
  // Neither the input order nor the alphabet gives the expected result, so only the dates can.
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
  // The byte 0xff can't occur in UTF-8: such a name must still reach the file on disk.
  testsupport::writeFile(dir / std::string("b\xff.txt"), "same");
  // No facts are passed here, so identity and dates have to come from the files themselves.
  auto g = duplicates::initWithURL({dir / "a.txt", dir / std::string("b\xff.txt")}, 4);
  ASSERT_EQ(g->listAll.size(), 2u);
  for (auto& c : g->listAll) {
    EXPECT_TRUE(c->seen.known);
    EXPECT_GT(c->dateFile, 0);
  }
  EXPECT_EQ(g->type, kKindText);
}

TEST(ContentKeys, TextFormsOfTheBinaryKeys) {
  using namespace engine::detail;
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "empty", "");
  const auto emptyFile = platform::fileMd5(dir / "empty");
  // The table below dereferences the digest, so a failed read has to end the test first.
  ASSERT_TRUE(emptyFile);
  // The text under size: is the digest of the byte count followed by the extension; the 3 beside
  // 2048 does not enter it. An inode key prints both numbers as eight bytes, lowest first, so 1
  // begins with 01 and is followed by seven zero bytes.
  const std::pair<Key, std::string> cases[] = {
      {textKey(KeyForm::File, ""), "file:" + *emptyFile},  // empty text and empty file: the digest of no bytes
      {sizeKeyOf({0, 0, true}, "framework"), "size:" + md5("0framework")},
      {sizeKeyOf({2048, 3, true}, "app"), "size:" + sizeKey(2048, "app")},
      {sizeKeyOf({2048, 3, false}, "app"), "unique"},  // a partial sum compares nothing
      {textKey(KeyForm::Folder, kNoHashFolder), "folder:" + md5("NOHASH")},
      {uniqueKey(), "unique"},
      {inodeKey(1, 2), "inode:01000000000000000200000000000000"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(keyText(key), text);
  // One digest under two forms is two keys.
  const auto d = platform::md5Of("2048app");
  EXPECT_FALSE(digestKey(KeyForm::File, d) == digestKey(KeyForm::Size, d));
  // The binary digest and the text one must agree on the same input, with only the form put in
  // front.
  EXPECT_EQ(keyText(digestKey(KeyForm::File, d)), "file:" + md5("2048app"));
}
