// Clones on a copy-on-write disk: found after the scan, left out of the keep
// rules and of the space a removal frees.
#include <gtest/gtest.h>

#include "engine/SharedStorage.h"
#include "review/KeepRules.h"
#include "review/ResultList.h"
#include "support/LoopImage.h"
#include "support/TestEnv.h"

using namespace engine;

// Four files of equal content rest on two storages: kept with clone, and plain with plain-clone.
// The test follows that split through marking, automatic selection and the count of freed bytes.
TEST(SharedStorage, ClonesOfTheKeptCopyAreNotSelectedAndFreeNothing) {
  testsupport::LoopImage fs("btrfs", 256);
  if (!fs.mounted()) GTEST_SKIP() << fs.skipReason();
  const std::string bytes(200000, 'z');
  testsupport::writeFile(fs / "kept", bytes);
  // The reflink mode has to be explicit. With always, cp fails instead of falling back to a byte
  // copy, and never forces separate blocks, so the two storages are certain.
  ASSERT_TRUE(testsupport::runQuietly("cp --reflink=always " + fs / "kept" + " " + fs / "clone"));
  ASSERT_TRUE(testsupport::runQuietly("cp --reflink=never " + fs / "kept" + " " + fs / "plain"));
  ASSERT_TRUE(testsupport::runQuietly("cp --reflink=always " + fs / "plain" + " " + fs / "plain-clone"));

  ScanState state;
  // 200000 bytes fill 49 blocks of 4096, which gives the 200704 used as the group's size.
  auto g = duplicates::initWithURL({fs / "kept", fs / "clone", fs / "plain", fs / "plain-clone"}, 200704);
  state.duplicateMainArray = {g};
  markSharedStorage(state.duplicateMainArray);
  auto copy = [&](const std::string& name) {
    for (const auto& c : g->listAll)
      if (c->urlFile == fs / name) return c;
    return std::shared_ptr<duplicateFile>();
  };
  EXPECT_TRUE(sharesStorage(*copy("kept"), *copy("clone")));
  EXPECT_TRUE(sharesStorage(*copy("plain"), *copy("plain-clone")));
  EXPECT_FALSE(sharesStorage(*copy("kept"), *copy("plain")));

  review::NullResultObserver screen;
  review::ImmediateScheduler scheduler;
  review::ResultList list{state, screen, scheduler};
  list.getDiplayListAndReloadMainList();
  const auto original = copy("kept");
  // The expectations below hold only if kept is the copy that stays, so a different order stops
  // the test here.
  ASSERT_EQ(g->listAll.front(), original) << "the first file written is the oldest";
  list.AutoSelectAction(false);
  ASSERT_EQ(state.duplicateSelectedArray.size(), 2u) << "the clone of the kept copy stays out";
  EXPECT_TRUE(review::sharesStorageWithKeptCopy(*g, *copy("clone"), state.duplicateSelectedArray));
  EXPECT_FALSE(review::sharesStorageWithKeptCopy(*g, *copy("plain"), state.duplicateSelectedArray));
  // Two copies of 200704 are selected but share their blocks, so the sum is 200704 and not 401408.
  EXPECT_EQ(review::bytesFreedBy(state.duplicateMainArray, state.duplicateSelectedArray), 200704)
      << "plain and its clone are one storage, freed once";

  // With shared copies included, clone joins plain and plain-clone. Its blocks are still held by
  // kept, so the third selection adds nothing to the sum.
  list.includeShared = true;
  list.AutoSelectAction(false);
  EXPECT_EQ(state.duplicateSelectedArray.size(), 3u);
  EXPECT_EQ(review::bytesFreedBy(state.duplicateMainArray, state.duplicateSelectedArray), 200704)
      << "the kept copy's clone frees nothing";
}
