/*
 * Checks how keeping the copies in chosen folders changes a selection. The fake files get rising
 * dates, so listing order is age order; the model acts on the shared ScanState, whose selected
 * array is then read back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "classic/ClassicModel.h"
#include "support/FakeFacts.h"

using namespace classic;

TEST(ClassicKeepInFolder, KeepsTheFolderCopiesOfMatchingGroupsOnly) {
  testsupport::FakeFacts fs;
  engine::ScanState state;
  platform::MemoryUserDefaults defaults;
  NullClassicObserver obs;
  ClassicModel model{state, defaults, obs};
  double date = 1000;
  auto add = [&](std::vector<std::string> paths) {
    for (const auto& p : paths) fs.add(p, platform::ItemKind::Regular, date++);
    state.duplicateMainArray.push_back(makeGroupRecord(paths, 10, {}, fs));
  };
  add({"/pics/a.jpg", "/backup/pics/a.jpg", "/backup/a.jpg"});
  add({"/pics/b.jpg", "/backup2/b.jpg"});
  model.FilterItemList();
  // Selects all but the oldest: both /backup copies of the first group and /backup2/b.jpg.
  model.keepOldestAction();  // the second group: /backup2/b.jpg selected
  model.keepInFoldersAction({"/backup"});
  std::vector<std::string> selected;
  for (const auto& e : state.duplicateSelectedArray) selected.push_back(e->urlFile);
  // The first group's selection is replaced, so /pics/a.jpg lands behind /backup2/b.jpg, which
  // stays because its group has no copy in /backup: a shared name prefix is not enough.
  EXPECT_EQ(selected, (std::vector<std::string>{"/backup2/b.jpg", "/pics/a.jpg"}));
}

TEST(ClassicKeepInFolder, LeavesClonesOfTheFolderCopiesUnlessSharedAreIncluded) {
  testsupport::FakeFacts fs;
  engine::ScanState state;
  platform::MemoryUserDefaults defaults;
  NullClassicObserver obs;
  ClassicModel model{state, defaults, obs};
  const std::vector<std::string> paths{"/keep/a", "/other/b", "/keep/c", "/other/d", "/other/e"};
  double date = 1000;
  for (const auto& p : paths) fs.add(p, platform::ItemKind::Regular, date++);
  state.duplicateMainArray.push_back(makeGroupRecord(paths, 10, {}, fs));
  // c is kept and has 0 like d, yet d gets selected: 0 does not count as shared storage. e has 7,
  // which no kept copy has.
  const uint32_t storage[] = {3, 3, 0, 0, 7};  // b is a clone of a kept copy
  for (size_t i = 0; i < paths.size(); ++i) state.duplicateMainArray[0]->listAll[i]->storageId = storage[i];
  model.FilterItemList();
  for (const bool includeShared : {false, true}) {
    model.includeShared = includeShared;
    model.keepInFoldersAction({"/keep"});
    std::vector<std::string> selected;
    for (const auto& e : state.duplicateSelectedArray) selected.push_back(e->urlFile);
    std::sort(selected.begin(), selected.end());  // what was selected before keeps its place
    std::vector<std::string> expected{"/other/d", "/other/e"};
    if (includeShared) expected.insert(expected.begin(), "/other/b");
    EXPECT_EQ(selected, expected) << "includeShared " << includeShared;
  }
}
