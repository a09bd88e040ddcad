// The removal's progress feed and its cancel between copies, without a GUI.
#include "RemovalFixture.h"

using namespace removaltest;

TEST(RemovalProgress, FeedsEachCopyAndCancelLeavesTheRestReported) {
  testsupport::TempDir dir;
  Model m;
  std::vector<std::string> copies;
  for (int i = 0; i < 5; ++i) {
    const std::string a = dir / ("a" + std::to_string(i)), b = dir / ("b" + std::to_string(i));
    testsupport::writeFile(a, "same " + std::to_string(i));
    testsupport::writeFile(b, "same " + std::to_string(i));
    m.add({a, b}, 4096);
    m.select(b);
    copies.push_back(b);
  }
  std::vector<removal::RemovalProgress> seen;
  m.remover->setProgress([&](const removal::RemovalProgress& p) {
    seen.push_back(p);
    if (p.done == 2) m.remover->requestCancel();  // while the third copy is next
  });
  m.remover->perform(removal::RemovalMethod::PermanentDelete);

  // Before each of the three copies reached, then once at the end.
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].done, i);
    EXPECT_EQ(seen[i].total, 5u);
    EXPECT_EQ(seen[i].currentPath, copies[i]);
    EXPECT_EQ(seen[i].bytesFreed, 4096u * i);
  }
  EXPECT_EQ(seen[3].done, 3u);
  EXPECT_EQ(seen[3].bytesFreed, 3u * 4096);
  EXPECT_TRUE(seen[3].currentPath.empty());

  const auto& out = m.remover->outcomes();
  ASSERT_EQ(out.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out[i].removed(), i < 3) << i;
    EXPECT_EQ(exists(copies[i]), i >= 3) << i;
    if (i >= 3) {
      EXPECT_EQ(out[i].reason, removal::kCancelled);
    }
  }
  // perform leaves the lists to the main-thread step.
  EXPECT_EQ(m.state.duplicateMainArray.size(), 5u);
  EXPECT_TRUE(m.host.calls.empty());
  m.remover->refreshAndReload();
  EXPECT_EQ(m.state.duplicateMainArray.size(), 2u);
  expectInvariants(m.state);

  // The cancel ended with its run: the next one goes through.
  m.remover->setProgress(nullptr);
  m.state.duplicateSelectedArray.clear();
  m.select(copies[3]);
  m.remover->run(removal::RemovalMethod::PermanentDelete);
  EXPECT_FALSE(exists(copies[3]));
}
