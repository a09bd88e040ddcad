// The home trash as file managers read it: records written with the item,
// names that never collide, byte names kept exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Trash.h"
#include "support/TestEnv.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Each byte is escaped on its own, not each character: the two bytes of é become %C3%A9, and a
// lone 0xFF, which is no valid UTF-8, still becomes %FF. Slashes stay, so the result still reads
// as a path.
TEST(Trash, PercentEncodingKeepsOnlyPlainBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b.txt", "/a/b.txt"},
      {"/with space/100%", "/with%20space/100%25"},
      {"/caf\xc3\xa9", "/caf%C3%A9"},
      {"/bad\xff#?", "/bad%FF%23%3F"},
  };
  for (const auto& [path, encoded] : cases) EXPECT_EQ(platform::percentEncodePath(path), encoded);
  EXPECT_EQ(platform::fileUrlFromPath("/a b"), "file:///a%20b");
}

TEST(Trash, HomeTrashRecordsTheItemSoItCanBePutBack) {
  TempDir t;
  const std::string item = t / "caf\xe9 #1.txt";  // not UTF-8
  writeFile(item, "bytes");
  const auto r = platform::systemTrash().moveToTrash(item);
  ASSERT_TRUE(r.ok) << r.error;
  const std::string trash = platform::userDataFolder() + "/Trash";
  EXPECT_EQ(r.trashedPath, trash + "/files/caf\xe9 #1.txt");
  EXPECT_EQ(r.infoPath, trash + "/info/caf\xe9 #1.txt.trashinfo");
  EXPECT_EQ(readFile(r.trashedPath), "bytes");
  const std::string record = readFile(r.infoPath);
  // regex_match needs the whole record to fit, so an extra line or a missing final newline fails.
  // The dot does not match a newline, which keeps the captured Path on its one line.
  const std::regex shape("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(record, match, shape)) << record;
  EXPECT_EQ(match[1].str(), platform::percentEncodePath(item));
  // The check above uses the same encoder as its yardstick; this one spells the result out: byte
  // E9 gives %E9, the space %20 and # gives %23.
  EXPECT_NE(match[1].str().find("caf%E9%20%231.txt"), std::string::npos);
}

TEST(Trash, SameNamesGetNumberedNames) {
  TempDir t;
  std::vector<std::string> trashed;
  for (const char* folder : {"one", "two", "three"}) {
    // The items share their last name and differ only in the folder, so their names would collide
    // in the trash's one files folder.
    const std::string item = t / (std::string(folder) + "/report.final.pdf");
    writeFile(item, folder);
    const auto r = platform::systemTrash().moveToTrash(item);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readFile(r.trashedPath), folder);
    EXPECT_NE(readFile(r.infoPath).find("/" + std::string(folder) + "/report.final.pdf\n"), std::string::npos);
    trashed.push_back(platform::lastPathComponent(r.trashedPath));
  }
  // Other tests may have trashed this name already; the three are distinct
  // and keep the extension last.
  EXPECT_NE(trashed[0], trashed[1]);
  EXPECT_NE(trashed[1], trashed[2]);
  EXPECT_NE(trashed[0], trashed[2]);
  for (const auto& name : trashed) EXPECT_EQ(platform::pathExtension(name), "pdf") << name;
}

TEST(Trash, MissingDataFolderIsMadeFirst) {
  TempDir t;
  const std::string saved = std::getenv("XDG_DATA_HOME");
  const std::string data = t / "fresh/share";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string item = t / "doc.txt";
  writeFile(item, "bytes");
  const auto r = platform::systemTrash().moveToTrash(item);
  // Put back before the first assertion, since a failing ASSERT returns from the test and would
  // leave later tests with a data folder inside this TempDir.
  setenv("XDG_DATA_HOME", saved.c_str(), 1);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.trashedPath, data + "/Trash/files/doc.txt");
  EXPECT_EQ(readFile(r.trashedPath), "bytes");
}

TEST(Trash, AFolderGoesWhole) {
  TempDir t;
  writeFile(t / "album/a.jpg", "a");
  writeFile(t / "album/deep/b.jpg", "b");
  const auto r = platform::systemTrash().moveToTrash(t / "album");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(readFile(r.trashedPath + "/deep/b.jpg"), "b");
}

TEST(Trash, AnItemThatIsGoneLeavesNoRecord) {
  TempDir t;
  const auto r = platform::systemTrash().moveToTrash(t / "never-there");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(r.infoPath.empty());
}

TEST(Trash, LongestNamesStillFitTheirRecord) {
  TempDir t;
  // The record's name adds the ten bytes of .trashinfo, which would make 265. The name in the
  // trash therefore has to be shortened, yet still end in .txt, while the Path line inside the
  // record has no such limit.
  const std::string name = std::string(251, 'n') + ".txt";  // 255 bytes, the limit
  writeFile(t / name, "bytes");
  const auto r = platform::systemTrash().moveToTrash(t / name);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_LE(platform::lastPathComponent(r.infoPath).size(), 255u);
  EXPECT_EQ(platform::pathExtension(r.trashedPath), "txt");
  EXPECT_NE(readFile(r.infoPath).find("/" + name + "\n"), std::string::npos) << "the record keeps the full name";
}
