// An item listed twice, by the same path or by paths that lead to it through
// a link, is one item: walked and read once, never a copy of itself.
#include <unistd.h>

#include "ScanFixture.h"

using enginetest::PathSet;
using enginetest::ScanFixture;
using testsupport::writeFile;

TEST(ListedTwice, IsOneItem) {
  for (int run = 0; run < 20; ++run) {  // the walk runs on many threads
    ScanFixture f;
    for (const char* top : {"A", "B"})
      for (int i = 0; i < 20; ++i) writeFile(f / (std::string(top) + "/f" + std::to_string(i)), std::to_string(i));
    writeFile(f / "x.txt", "once");
    ASSERT_EQ(::symlink(f.dir.path().c_str(), (f / "via").c_str()), 0);
    f.scan({f / "A", f / "A", f / "via/A", f / "x.txt", f / "via/x.txt", f / "B"});
    EXPECT_EQ(f.groups(), (std::vector<PathSet>{{"A", "B"}})) << "run " << run;
  }
}
