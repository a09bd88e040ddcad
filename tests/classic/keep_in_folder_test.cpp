#include <gtest/gtest.h>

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
  model.keepOldestAction();  // the second group: /backup2/b.jpg selected
  model.keepInFoldersAction({"/backup"});
  std::vector<std::string> selected;
  for (const auto& e : state.duplicateSelectedArray) selected.push_back(e->urlFile);
  EXPECT_EQ(selected, (std::vector<std::string>{"/backup2/b.jpg", "/pics/a.jpg"}));
}
