/*
 * Pins path splitting, normalising, UTF-8 display text and the environment folders to literal
 * expectations, then checks kinds, sizes and hiding on a real temporary tree. The path tests pass
 * strings alone and create no files, so the paths in them need not exist. The folder test relies
 * on variables set before it runs, while the file facts test builds its own tree first and reads
 * it afterwards.
 */
#include <gtest/gtest.h>

#include "platform/FileFacts.h"
#include "platform/Paths.h"
#include "support/TestEnv.h"

using namespace platform;

TEST(Paths, ComponentsAsNSStringComputesThem) {
  struct Case {
    const char* path;
    const char* last;
    const char* ext;
    const char* parent;
  } cases[] = {
      {"/a/b/photo.JPG", "photo.JPG", "JPG", "/a/b"},
      {"/a/b/archive.tar.gz", "archive.tar.gz", "gz", "/a/b"},
      {"/a/noext", "noext", "", "/a"},
      {"/a/Lib.framework/", "Lib.framework", "framework", "/a"},
      {"/top", "top", "", "/"},
      {"/", "/", "", "/"},
      {"/a/trailing.", "trailing.", "", "/a"},
      {"/a.d/noext", "noext", "", "/a.d"},
      {"bare.txt", "bare.txt", "txt", ""},
  };
  // A trailing slash is dropped before splitting, so "/a/Lib.framework/" ends in "Lib.framework"
  // with parent "/a", while the root is its own last part and its own parent.
  for (const auto& c : cases) {
    EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
    EXPECT_EQ(pathExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.parent) << c.path;
  }
}

TEST(Paths, AbsoluteNormalKeepsLinksAndBytes) {
  EXPECT_EQ(absoluteNormalPath("/a//b/./c/../d/"), "/a/b/d");
  EXPECT_EQ(absoluteNormalPath("/.."), "/");
  EXPECT_EQ(absoluteNormalPath(std::string("/x/\xff\xfe/")), std::string("/x/\xff\xfe"));
  EXPECT_EQ(absoluteNormalPath("rel").front(), '/');
}

TEST(Paths, DisplayTextReplacesOnlyInvalidBytes) {
  EXPECT_TRUE(isValidUtf8("caf\xc3\xa9"));
  EXPECT_FALSE(isValidUtf8("caf\xe9"));
  // The lone 0xe9 would open a three-byte sequence, which "!" cannot continue: only that byte
  // becomes U+FFFD (EF BF BD), and "!" survives.
  EXPECT_EQ(displayText("caf\xe9!"), "caf\xEF\xBF\xBD!");
  EXPECT_EQ(displayText("caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST(Paths, HomeAndDataFolderFollowEnvironment) {
  // The test main points HOME and XDG_DATA_HOME at a temporary tree.
  EXPECT_EQ(homeFolder(), std::getenv("HOME"));
  EXPECT_EQ(userDataFolder(), std::getenv("XDG_DATA_HOME"));
}

TEST(FileFacts, KindsSizesAndHidden) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "plain.txt", std::string(5000, 'x'));
  testsupport::makeDirs(dir / "Tool.APP");
  testsupport::makeDirs(dir / "Lib.framework");
  testsupport::makeDirs(dir / "folder");
  testsupport::writeFile(dir / "folder/.hidden", "secret.txt\n");
  testsupport::writeFile(dir / "folder/secret.txt", "s");
  symlink("plain.txt", (dir / "link").c_str());

  auto f = lstatFacts(dir / "plain.txt");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind, ItemKind::Regular);
  EXPECT_EQ(f->dataSize, 5000u);
  EXPECT_EQ(f->allocatedSize % 512, 0u);
  EXPECT_EQ(lstatFacts(dir / "Tool.APP")->kind, ItemKind::Package);
  EXPECT_EQ(lstatFacts(dir / "Lib.framework")->kind, ItemKind::Folder);
  EXPECT_EQ(lstatFacts(dir / "link")->kind, ItemKind::Other);
  EXPECT_FALSE(lstatFacts(dir / "missing"));

  EXPECT_TRUE(isHidden(dir / "folder/.hidden"));
  // Hidden because folder/.hidden names it; its own name has no leading dot.
  EXPECT_TRUE(isHidden(dir / "folder/secret.txt"));
  EXPECT_FALSE(isHidden(dir / "plain.txt"));

  auto sum = contentSize(dir.path(), SizeResource::Data);
  EXPECT_TRUE(sum.complete);
  // 5000 for plain.txt, 11 for "secret.txt" with its newline, 1 for secret.txt, 9 for the link
  // text "plain.txt".
  EXPECT_EQ(sum.bytes, 5000u + 11u + 1u + 9u) << "files and the link's own size; folders add nothing";
}
