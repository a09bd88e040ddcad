#include <gtest/gtest.h>

#include "platform/UserDefaults.h"
#include "review/DateText.h"
#include "review/KeepRules.h"
#include "review/ResultList.h"
#include "support/FakeFacts.h"

using namespace engine;
using platform::ItemKind;
using review::isInsideFolder;
using testsupport::FakeFacts;

TEST(KeepRules, FolderHoldsByWholeComponents) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/a/b/c", "/a/b", true},   {"/a/bc", "/a/b", false},  {"/a/b", "/a/b", true},
      {"/a/b/c", "/a/b/", true},  {"/a", "/a/b", false},     {"/x/y", "/", true},
      {"/a/b c/d", "/a/b", false}, {"/a/b/c", "/a/b/c/d", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

namespace {

class KeepRulesList : public ::testing::Test {
 protected:
  FakeFacts fs;
  ScanState state;
  review::NullResultObserver screen;
  review::ImmediateScheduler scheduler;
  review::ResultList list{state, screen, scheduler};

  // Copies dated in the order given (created) and in reverse (modified).
  std::shared_ptr<duplicates> group(const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
      fs.add(paths[i], ItemKind::Regular, 1000.0 + static_cast<double>(i));
      fs.items[paths[i]].modifiedNanos = static_cast<int64_t>((5000 - i) * 1'000'000'000LL);
    }
    auto g = duplicates::initWithURL(paths, 10, fs);
    state.duplicateMainArray.push_back(g);
    return g;
  }
  std::vector<std::string> selected() const {
    std::vector<std::string> out;
    for (const auto& c : state.duplicateSelectedArray) out.push_back(c->urlFile);
    return out;
  }
};

}  // namespace

TEST_F(KeepRulesList, KeepInFolderKeepsItsCopiesAndLeavesOtherGroupsAlone) {
  group({"/work/a", "/backup/a", "/backup/old/a"});
  group({"/work/b", "/backupx/b"});           // a look-alike folder name, not inside
  group({"/work/c", "/photos/c", "/elsewhere/c"});
  list.getDiplayListAndReloadMainList();
  list.AutoSelectAction(false);  // keep oldest everywhere first
  ASSERT_EQ(selected(), (std::vector<std::string>{"/backup/a", "/backup/old/a", "/backupx/b", "/photos/c", "/elsewhere/c"}));

  list.keepInFolders({"/photos", "/backup"});
  EXPECT_EQ(selected(), (std::vector<std::string>{"/backupx/b", "/work/a", "/work/c", "/elsewhere/c"}))
      << "the first folder holding a copy decides; a group with none keeps the earlier rule's choice";
}

TEST_F(KeepRulesList, KeepInFolderLetsTheLaterGroupDecideACopyBothList) {
  auto first = group({"/keep/x", "/other/x"});
  auto second = group({"/third/x", "/fourth/x"});
  second->listAll[1] = first->listAll[1];  // "/other/x" in both, as a copied record lists it
  list.getDiplayListAndReloadMainList();
  // The first group gives "/other/x"; the second keeps it (its folder holds
  // it) and gives "/third/x".
  list.keepInFolders({"/keep", "/other"});
  EXPECT_EQ(selected(), (std::vector<std::string>{"/third/x"}));
}

TEST_F(KeepRulesList, KeepInFolderOverManyGroups) {
  // Enough groups for the pool; the earlier selection of the groups the
  // folder holds is replaced, the others' stays where it was, and the new
  // choices follow in the list's order.
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    if (i % 3 == 0) group({"/else/" + n, "/more/" + n});
    else group({"/work/" + n, "/keep/" + n, "/spare/" + n});
  }
  list.getDiplayListAndReloadMainList();
  list.AutoSelectAction(false);
  std::vector<std::string> expected, chosen;
  for (const auto& g : state.duplicateDisplayArray) {
    if (g->listAll.size() == 2) {
      expected.push_back(g->listAll[1]->urlFile);
    } else {
      chosen.push_back(g->listAll[0]->urlFile);
      chosen.push_back(g->listAll[2]->urlFile);
    }
  }
  expected.insert(expected.end(), chosen.begin(), chosen.end());
  list.keepInFolders({"/keep"});
  EXPECT_EQ(selected(), expected);
}

TEST_F(KeepRulesList, KeepInFolderLeavesClonesOfItsCopiesUnlessSharedAreIncluded) {
  // Storage numbers as the shared-storage pass gives them: c is a clone of a
  // copy the folder keeps, e and f only of each other.
  auto g = group({"/keep/a", "/keep/b", "/other/c", "/other/d", "/other/e", "/other/f"});
  const uint32_t storage[] = {5, 0, 5, 0, 9, 9};
  for (size_t i = 0; i < g->listAll.size(); ++i) g->listAll[i]->storageId = storage[i];
  for (const bool includeShared : {false, true}) {
    std::vector<std::string> expected{"/other/d", "/other/e", "/other/f"};
    if (includeShared) expected.insert(expected.begin(), "/other/c");
    std::vector<std::string> given;
    for (const auto& c : review::givenUpForFolder(*g, "/keep", includeShared)) given.push_back(c->urlFile);
    EXPECT_EQ(given, expected) << "includeShared " << includeShared;

    list.includeShared = includeShared;
    list.getDiplayListAndReloadMainList();
    list.keepInFolders({"/keep"});
    EXPECT_EQ(selected(), expected) << "includeShared " << includeShared;
  }
}

TEST_F(KeepRulesList, KeepByModificationReordersAndIsStored) {
  auto g = group({"/a", "/b", "/c"});  // created a < b < c, modified c < b < a
  platform::MemoryUserDefaults defaults;
  list.useDefaults(defaults);
  list.getDiplayListAndReloadMainList();
  list.AutoSelectAction(true);  // keep newest by creation: c stays
  EXPECT_EQ(selected(), (std::vector<std::string>{"/a", "/b"}));

  list.setKeepBy(DateBasis::Modified);
  EXPECT_EQ(defaults.text(review::kKeepByDateKey).value_or(""), "modified");
  EXPECT_EQ(g->original, "/c");
  EXPECT_EQ(review::copyDateText(*g, *g->listAll[0]).rfind("Modified ", 0), 0u) << "copy rows show the date the rule uses";
  list.AutoSelectAction(true);
  EXPECT_EQ(selected(), (std::vector<std::string>{"/c", "/b"})) << "the newest by modification, /a, stays";

  review::ResultList again{state, screen, scheduler};
  again.useDefaults(defaults);
  EXPECT_EQ(again.keepBy, DateBasis::Modified);
}

// The rebuilds keep each group's name and paths between calls: a removal
// that shortens a group and changes its original must show at the next one.
TEST_F(KeepRulesList, RebuildKeysFollowRemovalsChanges) {
  auto first = group({"/x/alpha", "/y/zulu", "/y/zulu3"});
  auto second = group({"/x/beta", "/y/beta"});
  list.getDiplayListAndReloadMainList();
  ASSERT_EQ(state.duplicateDisplayArray.front(), first);
  list.searchFilterAction("alpha");
  ASSERT_EQ(state.duplicateDisplayArray.size(), 1u);

  // What a removal does to a group that loses its first copy.
  first->listAll.erase(first->listAll.begin());
  first->original = first->listAll.front()->urlFile;
  list.searchFilterAction("alpha");
  EXPECT_TRUE(state.duplicateDisplayArray.empty()) << "the removed path no longer matches";
  list.searchFilterAction("");
  ASSERT_EQ(state.duplicateDisplayArray.size(), 2u);
  EXPECT_EQ(state.duplicateDisplayArray.front(), second) << "zulu now sorts after beta";
}
