#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "engine/Selection.h"

using namespace engine;

namespace {

std::shared_ptr<duplicates> group(const std::string& name, int copies) {
  auto g = std::make_shared<duplicates>();
  for (int i = 0; i < copies; ++i) g->listAll.push_back(duplicateFile::initWithURL(name + std::to_string(i), i));
  g->original = g->listAll.front()->urlFile;
  return g;
}

int64_t bruteCount(const CopyList& order, const duplicates& g) {
  return std::count_if(g.listAll.begin(), g.listAll.end(), [&](const auto& c) {
    return std::find(order.begin(), order.end(), c) != order.end();
  });
}

}  // namespace

// Every way of changing the selection, at random, against a plain list: the
// order, membership and every group's count must agree after each step,
// including while groups lose copies as a removal does and while a second
// record of a group shares its copies.
TEST(Selection, AgreesWithAPlainListUnderEveryChange) {
  std::mt19937 gen(7);
  GroupList groups;
  for (int i = 0; i < 6; ++i) groups.push_back(group("/g" + std::to_string(i) + "/", 3 + i));
  auto twin = std::make_shared<duplicates>(*groups[0]);  // the same copies, another record
  Selection sel;
  CopyList model;
  auto pick = [&]() -> std::shared_ptr<duplicateFile> {
    auto& g = groups[gen() % groups.size()];
    if (g->listAll.empty()) return nullptr;
    return g->listAll[gen() % g->listAll.size()];
  };
  for (int step = 0; step < 4000; ++step) {
    switch (gen() % 9) {
      case 0:
      case 1: {  // toggle one copy, as a check box does
        auto c = pick();
        if (!c) break;
        const auto at = std::find(model.begin(), model.end(), c);
        if (at != model.end()) model.erase(at);
        else model.push_back(c);
        if (!sel.remove(*c)) {
          EXPECT_TRUE(sel.push_back(c));
        }
        break;
      }
      case 2: {  // appending what is there already changes nothing
        auto c = pick();
        if (c && std::find(model.begin(), model.end(), c) != model.end()) {
          EXPECT_FALSE(sel.push_back(c));
        }
        break;
      }
      case 3: {  // every copy of a group out
        auto& g = groups[gen() % groups.size()];
        std::erase_if(model, [&](const auto& c) { return std::find(g->listAll.begin(), g->listAll.end(), c) != g->listAll.end(); });
        sel.removeAllOf(*g);
        break;
      }
      case 4: {  // erase by position, as the review window does
        if (model.empty()) break;
        const size_t i = gen() % model.size();
        model.erase(model.begin() + static_cast<long>(i));
        sel.erase(sel.begin() + static_cast<long>(i));
        break;
      }
      case 5: {  // a removal shortens a group
        auto& g = groups[gen() % groups.size()];
        if (g->listAll.size() > 2) g->listAll.erase(g->listAll.begin() + static_cast<long>(gen() % g->listAll.size()));
        break;
      }
      case 6: {  // another copy takes a selected one's place
        auto a = pick(), b = pick();
        if (!a || !b) break;
        const bool hasA = std::find(model.begin(), model.end(), a) != model.end();
        const bool hasB = std::find(model.begin(), model.end(), b) != model.end();
        if (hasA && !hasB) std::replace(model.begin(), model.end(), a, b);
        sel.replace(*a, b);
        break;
      }
      case 7:  // the twin record is counted too
        EXPECT_EQ(sel.countIn(*twin), bruteCount(model, *twin));
        break;
      case 8:
        if (gen() % 40 == 0) {
          model.clear();
          sel.clear();
        }
        break;
    }
    ASSERT_EQ(sel.list(), model) << "step " << step;
    for (const auto& g : groups) {
      ASSERT_EQ(sel.countIn(*g), bruteCount(model, *g)) << "step " << step;
      for (const auto& c : g->listAll)
        ASSERT_EQ(sel.contains(*c), std::find(model.begin(), model.end(), c) != model.end());
    }
  }
}

TEST(Selection, PointerSetAgreesWithTheStandardSet) {
  std::mt19937 gen(11);
  std::vector<int> pool(3000);
  PointerSet set;
  std::unordered_set<const void*> model;
  for (int step = 0; step < 200000; ++step) {
    const void* p = &pool[gen() % (step < 100000 ? pool.size() : 40)];  // then a crowded corner
    if (gen() % 2) ASSERT_EQ(set.insert(p), model.insert(p).second);
    else ASSERT_EQ(set.erase(p), model.erase(p) == 1);
    if (step % 997 == 0) {
      for (const int& x : pool) ASSERT_EQ(set.contains(&x), model.count(&x) == 1) << "step " << step;
    }
  }
  EXPECT_EQ(set.size(), model.size());
}

TEST(Selection, ReadsAndAssignsLikeTheListItReplaces) {
  auto g = group("/a/", 3);
  Selection sel{g->listAll[2], g->listAll[0], g->listAll[2]};
  ASSERT_EQ(sel.size(), 2u) << "each copy at most once";
  EXPECT_EQ(sel[0], g->listAll[2]);
  const CopyList copy = sel;
  EXPECT_EQ(copy, (CopyList{g->listAll[2], g->listAll[0]}));
  sel = CopyList{g->listAll[1]};
  EXPECT_EQ(sel.countIn(*g), 1);
  EXPECT_TRUE(sel.contains(*g->listAll[1]));
  EXPECT_FALSE(sel.contains(*g->listAll[2]));
}
