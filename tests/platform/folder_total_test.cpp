// A folder's displayed total goes on past what it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FolderTotal.h"
#include "support/TestEnv.h"

namespace {

TEST(FolderTotal, SumsPastUnreadableFoldersAndSaysItIsPartial) {
  testsupport::TempDir dir;
  // Names sort so that the unreadable folder comes before and between readable files.
  testsupport::writeFile(dir / "a.txt", std::string(1000, 'a'));
  testsupport::writeFile(dir / "b-locked/secret.txt", std::string(7000, 's'));
  testsupport::writeFile(dir / "c/d.txt", std::string(300, 'd'));
  testsupport::writeFile(dir / "z.txt", std::string(20, 'z'));
  ASSERT_EQ(chmod((dir / "b-locked").c_str(), 0), 0);

  const auto whole = platform::folderTotal(dir.path(), platform::SizeResource::Data);
  EXPECT_FALSE(whole.partial() || whole.unreadable);
  EXPECT_EQ(whole.bytes, 8320u);

  const int status = testsupport::runWithoutFileCapabilities([&] {
    const auto t = platform::folderTotal(dir.path(), platform::SizeResource::Data);
    return t.bytes == 1320u && t.skipped == 1 ? 0 : 1;
  });
  chmod((dir / "b-locked").c_str(), 0755);
  if (status < 0) GTEST_SKIP() << "cannot drop file capabilities here";
  EXPECT_EQ(status, 0);

  const auto gone = platform::folderTotal(dir / "missing", platform::SizeResource::Data);
  EXPECT_TRUE(gone.partial() && gone.unreadable);
  EXPECT_EQ(gone.bytes, 0u);
}

}  // namespace
