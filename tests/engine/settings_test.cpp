/*
 * Checks the mapping from slider value to byte threshold, then how ScanSettings fills its fields
 * from a preference store. Two settings tests prepare an in-memory store, call getAppSetting and
 * read the outcome through current(). The last one uses no store: it runs setters on one thread
 * while another keeps calling current().
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "engine/ScanSettings.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

using namespace engine;

TEST(SizeMapping, SliderTable) {
  // From 10 up, ten more on the slider gives four times the bytes: 20 is 8192, 30 is 32768. Below
  // 5 the results are single bytes, so 4.99 still gives 4 while 5 jumps to 1024.
  const std::pair<double, int64_t> table[] = {
      {0, 0},          {0.5, 0},         {0.874, 0},         {0.875, 1},         {1, 4},
      {4.99, 4},       {5, 1024},        {8, 1536},          {10, 2048},         {15, 4096},
      {20, 8192},      {30, 32768},      {38.318217, 102400}, {40, 131072},       {50, 524288},
      {60, 2097152},   {80, 33554432},   {100, 536870912},
  };
  for (auto [x, bytes] : table) EXPECT_EQ(getSizeFromslidervalue(x), bytes) << x;
}

TEST(SizeMapping, StaysInsideInt64AndMonotone) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  // Results too large for int64_t must saturate, because converting an out-of-range double to an
  // integer is undefined in C++.
  EXPECT_EQ(getSizeFromslidervalue(1e6), max);
  EXPECT_EQ(getSizeFromslidervalue(1e300), max);
  EXPECT_EQ(getSizeFromslidervalue(std::numeric_limits<double>::infinity()), max);
  EXPECT_EQ(getSizeFromslidervalue(-5), 0);
  int64_t last = 0;
  // A step of 0.125 is exact in binary, so x gathers no rounding error over the 4000 steps.
  for (double x = 0; x < 500; x += 0.125) {
    int64_t n = getSizeFromslidervalue(x);
    ASSERT_GE(n, last) << x;
    last = n;
  }
}

TEST(ScanSettings, FirstLaunchWritesDefaultsOnly) {
  platform::MemoryUserDefaults d;
  ScanSettings s;
  s.getAppSetting(d);
  EXPECT_EQ(d.text("checkSubDir"), "y");
  EXPECT_EQ(d.text("checkHdn"), "y");
  EXPECT_EQ(d.text("checkPKG"), "y");
  EXPECT_EQ(d.number("SkipLessThen"), 38.318217) << "written as the double itself";
  auto types = d.texts("ignoreFileTypeList");
  ASSERT_TRUE(types);
  EXPECT_EQ(types->size(), 29u);
  EXPECT_EQ(types->front(), "h");
  EXPECT_EQ(types->back(), "sqlite");
  EXPECT_EQ(d.texts("ignoreFolderList"), std::vector<std::string>{platform::userDataFolder()});
  // 38.318217 on the slider maps to 102400 bytes, as in the table above.
  EXPECT_EQ(s.current()->nub, 102400);
  EXPECT_TRUE(s.current()->useContentCache);
  EXPECT_FALSE(d.has("useContentCache")) << "on by default without being written";
  d.setText("useContentCache", "n");
  s.getAppSetting(d);
  EXPECT_FALSE(s.current()->useContentCache);
}

TEST(ScanSettings, StoredValuesAreNeverCorrected) {
  platform::MemoryUserDefaults d;
  d.setText("checkSubDir", "maybe");
  d.setText("checkHdn", "");
  d.setNumber("SkipLessThen", 38.318217);
  d.setTexts("ignoreFileTypeList", {"JPG"});
  // An empty list counts as a stored value, so the default folder is not put in its place.
  d.setTexts("ignoreFolderList", {});
  ScanSettings s;
  s.getAppSetting(d);
  auto snap = s.current();
  EXPECT_EQ(snap->checkSubDir, "maybe");
  EXPECT_EQ(snap->checkHdn, "");
  EXPECT_EQ(snap->checkPKG, "y");
  // Read back in single precision.
  EXPECT_EQ(snap->SkipLessThen, static_cast<double>(38.318217f));
  EXPECT_NE(snap->SkipLessThen, 38.318217);
  EXPECT_EQ(snap->nub, 102400);
  EXPECT_EQ(snap->ignoreFileTypeList, std::vector<std::string>{"JPG"});
  EXPECT_TRUE(snap->ignoreFolderList.empty());
  EXPECT_EQ(d.text("checkSubDir"), "maybe");
  EXPECT_EQ(d.texts("ignoreFileTypeList"), std::vector<std::string>{"JPG"});
}

TEST(ScanSettings, FieldReplacementIsSafeWhileScanReads) {
  ScanSettings s;
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::thread reader([&] {
    size_t seen = 0;
    do {
      auto snap = s.current();
      seen += snap->ignoreFileTypeList.size() + snap->checkHdn.size();
      // Set only after one full read, so the setters below start against a reader already at work.
      started = true;
    } while (!stop);
    EXPECT_GT(seen, 0u);
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 2000; ++i) {
    s.setCheckHdn(i % 2 ? "y" : "n");
    s.setIgnoreFileTypeList(std::vector<std::string>(static_cast<size_t>(i % 7 + 1), "x"));
  }
  stop = true;
  reader.join();
  // The last pass has i = 1999, which is odd, hence "y".
  EXPECT_EQ(s.current()->checkHdn, "y");
}
