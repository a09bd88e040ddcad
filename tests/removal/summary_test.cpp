// The figures the confirmation shows: what a removal would free.
#include <gtest/gtest.h>

#include "removal/RemovalSummary.h"

namespace {

using removal::RemovalMethod;

std::shared_ptr<engine::duplicateFile> copy(const std::string& path, ino_t inode) {
  auto c = engine::duplicateFile::initWithURL(path, 0);
  c->seen.known = true;
  c->seen.device = 1;
  c->seen.inode = inode;
  return c;
}

std::shared_ptr<engine::duplicates> group(int64_t kind, int64_t size, engine::CopyList copies) {
  auto g = std::make_shared<engine::duplicates>();
  g->type = kind;
  g->sizeFile = size;
  g->listAll = std::move(copies);
  g->original = g->listAll.front()->urlFile;
  return g;
}

TEST(RemovalFigures, CountBytesThatLeaveTheDiskOnly) {
  // Photos: three copies, one of them a hard link of the original.
  auto photos = group(engine::kKindPhoto, 1000, {copy("/p/a", 1), copy("/p/b", 1), copy("/p/c", 2)});
  auto folders = group(engine::kKindFolder, 5000, {copy("/f/x", 3), copy("/f/y", 4)});
  // Clones: k and its clone s share one storage, as do the two others t and u.
  auto clones = group(engine::kKindOther, 700, {copy("/c/k", 5), copy("/c/s", 6), copy("/c/t", 7), copy("/c/u", 8)});
  clones->listAll[0]->storageId = clones->listAll[1]->storageId = 1;
  clones->listAll[2]->storageId = clones->listAll[3]->storageId = 2;
  const engine::GroupList groups{photos, folders, clones};

  struct Case {
    const char* what;
    RemovalMethod method;
    engine::CopyList selected;
    size_t copies, folders;
    uint64_t bytes;
  } cases[] = {
      {"nothing selected", RemovalMethod::MoveToTrash, {}, 0, 0, 0},
      {"a hard link of a kept copy frees nothing", RemovalMethod::MoveToTrash, {photos->listAll[1]}, 1, 0, 0},
      {"a copy and a folder", RemovalMethod::PermanentDelete, {photos->listAll[2], folders->listAll[1]}, 2, 1, 6000},
      {"every copy by trash", RemovalMethod::MoveToTrash, {folders->listAll[0], folders->listAll[1]}, 2, 2, 10000},
      {"every copy by links keeps one", RemovalMethod::SymLink, {folders->listAll[0], folders->listAll[1]}, 1, 1, 5000},
      {"a clone of the kept copy frees nothing", RemovalMethod::Clone, {clones->listAll[1]}, 1, 0, 0},
      {"clones of each other free their storage once", RemovalMethod::Clone,
       {clones->listAll[2], clones->listAll[3]}, 2, 0, 700},
      {"the same by trash", RemovalMethod::MoveToTrash, {clones->listAll[1], clones->listAll[2], clones->listAll[3]}, 3, 0,
       700},
  };
  for (const auto& c : cases) {
    const auto f = removal::removalFigures(c.method, groups, c.selected);
    EXPECT_EQ(f.copies, c.copies) << c.what;
    EXPECT_EQ(f.folders, c.folders) << c.what;
    EXPECT_EQ(f.bytes, c.bytes) << c.what;
  }
  // Keeping one of each storage: the hard link and the clones free nothing more.
  EXPECT_EQ(removal::reclaimableBytes(groups), 1000u + 5000u + 700u);
}

TEST(RemovalFigures, ManyCopiesStayingAreLookedUpAlike) {
  // Forty copies, thirty-six of them staying: a hard link of one that stays
  // and a clone of another free nothing; two clones of each other free once.
  engine::CopyList copies;
  for (ino_t i = 0; i < 40; ++i) copies.push_back(copy("/m/" + std::to_string(i), 100 + i));
  copies[36]->seen.inode = copies[0]->seen.inode;
  copies[37]->storageId = copies[1]->storageId = 7;
  copies[38]->storageId = copies[39]->storageId = 8;
  const engine::GroupList groups{group(engine::kKindOther, 50, copies)};
  const engine::CopyList going(copies.begin() + 36, copies.end());
  engine::Selection selection;
  for (const auto& c : going) selection.push_back(c);
  for (const auto& f : {removal::removalFigures(RemovalMethod::MoveToTrash, groups, going),
                        removal::removalFigures(RemovalMethod::MoveToTrash, groups, selection)}) {
    EXPECT_EQ(f.copies, 4u);
    EXPECT_EQ(f.bytes, 50u);
  }
}

TEST(RemovalFigures, ReclaimableCountsEachStorageOnceInSmallAndLargeGroups) {
  // The same mix of hard links, clones and an unknown identity, in a group of
  // a few copies and in one of many.
  for (const size_t repeats : {1, 20}) {
    engine::CopyList copies;
    for (size_t r = 0; r < repeats; ++r) {
      const auto base = static_cast<ino_t>(10 * r);
      auto a = copy("/a" + std::to_string(r), base + 1);
      auto link = copy("/l" + std::to_string(r), base + 1);      // a hard link of a
      auto clone = copy("/c" + std::to_string(r), base + 2);     // a clone of a
      auto unknown = copy("/u" + std::to_string(r), base + 3);   // nothing known: its own storage
      clone->storageId = a->storageId = static_cast<uint32_t>(r + 1);
      unknown->seen.known = false;
      copies.insert(copies.end(), {a, link, clone, unknown});
    }
    const auto g = group(engine::kKindOther, 100, std::move(copies));
    EXPECT_EQ(removal::reclaimableBytes({g}), 100u * (2 * repeats - 1)) << repeats << " repeats";
  }
  // Enough groups to be summed in parts: every third a hard-linked pair.
  engine::GroupList many;
  uint64_t expected = 0;
  for (ino_t i = 0; i < 30000; ++i) {
    const bool linked = i % 3 == 0;
    many.push_back(group(engine::kKindOther, static_cast<int64_t>(i), {copy("/x", 2 * i), copy("/y", linked ? 2 * i : 2 * i + 1)}));
    expected += linked ? 0 : i;
  }
  EXPECT_EQ(removal::reclaimableBytes(many), expected);
}

}  // namespace
