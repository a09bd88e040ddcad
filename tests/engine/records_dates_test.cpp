/*
 * Builds groups of copies and checks which date puts them in order and which copy becomes the
 * original. Birth times order a group only if every copy has one; a single gap moves the whole
 * group to modification times. Most tests turn a small table into fake facts, build a group from
 * them, have orderCopies sort it by the wanted basis and read back the paths. The others take the
 * dates from a scan's identities or from a mounted FAT image, and the latter is skipped where it
 * can't be mounted or does report birth times.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/Records.h"
#include "support/FakeFacts.h"
#include "support/LoopImage.h"
#include "support/TestEnv.h"

using namespace engine;
using platform::ItemKind;
using testsupport::FakeFacts;

namespace {

// Times are in seconds; an empty born stands for a file system that keeps no birth time.
struct Copy {
  const char* path;
  std::optional<double> born;
  double modified;
};

FakeFacts factsFor(const std::vector<Copy>& copies) {
  FakeFacts fs;
  for (const auto& c : copies) {
    fs.add(c.path, ItemKind::Regular, c.born);
    // The facts hold nanoseconds: 300 seconds become 300'000'000'000. Set through items because
    // the call to add passes no modification time.
    fs.items[c.path].modifiedNanos = static_cast<int64_t>(c.modified * 1e9);
  }
  return fs;
}

std::vector<std::string> order(const duplicates& g) {
  std::vector<std::string> out;
  for (const auto& c : g.listAll) out.push_back(c->urlFile);
  return out;
}

}  // namespace

// Copies whose file system keeps no birth time used to be dated by the build
// time, so they tied and the group fell back to input order.
TEST(RecordDates, OrderFallsBackToModificationWhereBirthIsMissing) {
  // wanted is the basis asked for, used the one the group must say it was ordered by.
  struct Case {
    const char* name;
    std::vector<Copy> copies;
    DateBasis wanted;
    DateBasis used;
    std::vector<std::string> order;
  };
  // The times are picked so that the two bases disagree: in the first case births give /c, /b, /a
  // while modification would give /a, /c, /b. In the third, /b has no birth, so the known births
  // 100 and 50 are set aside and 100, 200, 300 decide.
  const Case cases[] = {
      {"every birth known",
       {{"/a", 300, 100}, {"/b", 200, 300}, {"/c", 100, 200}},
       DateBasis::Created, DateBasis::Created, {"/c", "/b", "/a"}},
      {"no birth anywhere (FAT)",
       {{"/a", {}, 300}, {"/b", {}, 100}, {"/c", {}, 200}},
       DateBasis::Created, DateBasis::Modified, {"/b", "/c", "/a"}},
      {"one copy without birth orders the whole group by modification",
       {{"/a", 100, 300}, {"/b", {}, 100}, {"/c", 50, 200}},
       DateBasis::Created, DateBasis::Modified, {"/b", "/c", "/a"}},
      {"modification asked for",
       {{"/a", 300, 100}, {"/b", 200, 300}, {"/c", 100, 200}},
       DateBasis::Modified, DateBasis::Modified, {"/a", "/c", "/b"}},
  };
  for (const auto& c : cases) {
    const FakeFacts fs = factsFor(c.copies);
    std::vector<std::string> paths;
    for (const auto& copy : c.copies) paths.push_back(copy.path);
    auto g = duplicates::initWithURL(paths, 10, fs);
    // The list made for this call refers to the same group as g, so the new order is seen through
    // g.
    orderCopies(GroupList{g}, c.wanted);
    EXPECT_EQ(order(*g), c.order) << c.name;
    EXPECT_EQ(g->orderedBy, c.used) << c.name;
    EXPECT_EQ(g->original, c.order.front()) << c.name;
    for (const auto& copy : g->listAll) {
      // Looked up by path, as sorting has moved the copies away from their places in the table.
      const auto& in = *std::find_if(c.copies.begin(), c.copies.end(), [&](const Copy& x) { return copy->urlFile == x.path; });
      EXPECT_EQ(copy->createdKnown, in.born.has_value()) << c.name;
      EXPECT_DOUBLE_EQ(copy->modifiedDate, in.modified) << c.name;
      // born is read only where creation was used, and in those cases every copy has one.
      EXPECT_DOUBLE_EQ(copy->dateFile, c.used == DateBasis::Created ? *in.born : in.modified)
          << c.name << ": the date shown is the one the group is ordered by";
    }
  }
}

// The two dates point opposite ways, so each call has to sort anew, and original has to follow.
TEST(RecordDates, OrderFollowsTheAskedBasisBackAndForth) {
  const FakeFacts fs = factsFor({{"/a", 100, 300}, {"/b", 200, 100}});
  auto g = duplicates::initWithURL({"/a", "/b"}, 10, fs);
  const GroupList groups{g};
  orderCopies(groups, DateBasis::Modified);
  EXPECT_EQ(order(*g), (std::vector<std::string>{"/b", "/a"}));
  orderCopies(groups, DateBasis::Created);
  EXPECT_EQ(order(*g), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(g->original, "/a");
}

TEST(RecordDates, ScanBirthTimesAndIdentitiesCarryBothDates) {
  FakeFacts fs;  // answers nothing: every fact must come from the scan
  FileIdentity seenA, seenB;
  seenA.known = seenB.known = true;
  seenA.modifiedNanos = 500'000'000'000;
  seenB.modifiedNanos = 400'000'000'000;
  // The vectors run side by side: entry i of each belongs to path i. Birth 10 puts /x/b first
  // without a call to orderCopies.
  auto g = duplicates::initWithURL(std::vector<std::string>{"/x/a", "/x/b"}, 10, std::vector<FileIdentity>{seenA, seenB},
                                   std::vector<std::optional<double>>{20.0, 10.0}, fs);
  EXPECT_EQ(order(*g), (std::vector<std::string>{"/x/b", "/x/a"}));
  EXPECT_EQ(g->orderedBy, DateBasis::Created);
  // The first copy is now /x/b, whose 400'000'000'000 ns read as 400 s.
  EXPECT_DOUBLE_EQ(g->listAll[0]->modifiedDate, 400);
}

// A real disk without birth times: FAT reports none through statx.
TEST(RecordDates, VfatCopiesAreOrderedByModification) {
  testsupport::LoopImage fat("vfat", 40);
  if (!fat.mounted()) GTEST_SKIP() << fat.skipReason();
  testsupport::writeFile(fat / "new.txt", "same");
  testsupport::writeFile(fat / "old.txt", "same");
  // Access and modification time, in that order. FAT keeps modification times in steps of two
  // seconds, so even values come back unchanged.
  const struct timespec older[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  const struct timespec newer[2] = {{1'500'000'000, 0}, {1'500'000'000, 0}};
  // Set after both files are written, since a write would move the time again.
  ASSERT_EQ(utimensat(AT_FDCWD, (fat / "old.txt").c_str(), older, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (fat / "new.txt").c_str(), newer, 0), 0);
  // The newer file is listed first, so input order would give the wrong original.
  auto g = duplicates::initWithURL({fat / "new.txt", fat / "old.txt"}, 4);
  ASSERT_EQ(g->listAll.size(), 2u);
  if (g->listAll[0]->createdKnown && g->listAll[1]->createdKnown)
    GTEST_SKIP() << "this kernel reports birth times on vfat";
  EXPECT_EQ(g->orderedBy, DateBasis::Modified);
  EXPECT_EQ(g->original, fat / "old.txt");
  EXPECT_DOUBLE_EQ(g->listAll[0]->dateFile, 1'000'000'000);
}
