// The settings file: bounded reading of what it holds, and writes that only
// ever replace a regular file, atomically.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using namespace platform;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {
// Does not follow a link, and gives 0 when the path cannot be read.
ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST(SettingsStore, BadValuesAreLeftOutWithALogLine) {
  struct Case {
    const char* name;
    std::string ini;
    bool kept;
  };
  // The two lengths sit on either side of the boundary: a text of exactly kMaxStoredTextBytes is
  // kept, one byte more is left out.
  const std::string big(kMaxStoredTextBytes + 1, 'x'), fits(kMaxStoredTextBytes, 'x');
  // In these literals "1\\v" puts a backslash and the letter v in the file, not a vertical tab.
  const Case cases[] = {
      {"a list stating two billion entries", "[k]\ntype=texts\nsize=2147483647\n1\\v=a\n", false},
      {"a list stating a negative size", "[k]\ntype=texts\nsize=-5\n", false},
      {"a list stating more entries than it holds", "[k]\ntype=texts\nsize=3\n1\\v=a\n2\\v=b\n", false},
      {"a list whose size is no number", "[k]\ntype=texts\nsize=lots\n", false},
      {"a list entry over the limit", "[k]\ntype=texts\nsize=1\n1\\v=" + big + "\n", false},
      {"a text over the limit", "[k]\ntype=text\nvalue=" + big + "\n", false},
      {"a number that is none", "[k]\ntype=double\nvalue=abc\n", false},
      {"an unknown type", "[k]\ntype=struct\nvalue=1\n", false},
      {"a text at the limit", "[k]\ntype=text\nvalue=" + fits + "\n", true},
      {"a list of two", "[k]\ntype=texts\nsize=2\n1\\v=a\n2\\v=b\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "t.conf", c.ini);
    testsupport::LogCapture log;
    auto d = makeFileUserDefaults(dir / "t.conf");
    EXPECT_EQ(d->has("k"), c.kept);
    // Checked in both directions: a value left out must leave a log line, and a kept one must
    // leave none.
    EXPECT_EQ(log.lines().empty(), c.kept);
  }
}

TEST(SettingsStore, WritesReplaceOnlyARegularFileInOneRename) {
  TempDir dir;
  const std::string conf = dir / "a/b/t.conf";
  {
    auto d = makeFileUserDefaults(conf);
    d->setText("checkHdn", "n");
  }  // written on destruction, its folders made
  // A new store has to read the file, so this value comes from disk and not from the memory of the
  // first store.
  ASSERT_EQ(makeFileUserDefaults(conf)->text("checkHdn"), "n");
  // A mode that a newly created file is unlikely to get by itself, so finding it again below shows
  // it was carried over to the replacement.
  ASSERT_EQ(chmod(conf.c_str(), 0640), 0);
  // The old file holds its inode until the rename drops it, so the replacement cannot be given the
  // same number while both exist.
  const ino_t before = inodeOf(conf);
  {
    auto d = makeFileUserDefaults(conf);
    // Only one key is set here; checkHdn must still be there afterwards, so a write keeps what the
    // file already held.
    d->setText("checkPKG", "n");
    d->synchronize();
  }
  EXPECT_NE(inodeOf(conf), before) << "written in place, not renamed over";
  struct stat st {};
  ASSERT_EQ(stat(conf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  auto back = makeFileUserDefaults(conf);
  EXPECT_EQ(back->text("checkHdn"), "n");
  EXPECT_EQ(back->text("checkPKG"), "n");

  // A link is neither written through nor replaced; a FIFO never blocks.
  const std::string other = dir / "other.txt", link = dir / "link.conf", fifo = dir / "fifo.conf";
  writeFile(other, "someone else's file\n");
  ASSERT_EQ(symlink(other.c_str(), link.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& p : {link, fifo}) {
    SCOPED_TRACE(p);
    testsupport::LogCapture log;
    auto d = makeFileUserDefaults(p);
    d->setText("checkHdn", "y");
    d->synchronize();
    EXPECT_FALSE(log.lines().empty());
  }
  EXPECT_EQ(readFile(other), "someone else's file\n");
  // lstat, because stat would follow the link and report the regular file behind it.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // No temporary file is left behind.
  size_t entries = 0;
  // Counts entries of whatever name, so a leftover would show even if its naming changed. The link
  // and the FIFO lie one level up, in dir itself, and do not count.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "a/b")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(SettingsStore, RelativeXdgFoldersAreIgnored) {
  const std::string home = homeFolder();
  // Both variables must be set when the test starts, as a std::string cannot be built from a null
  // pointer.
  const std::string savedData = getenv("XDG_DATA_HOME"), savedConfig = getenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("XDG_CONFIG_HOME", "cfg", 1);
  // A relative value is treated as if the variable were unset, which gives the default folder
  // below home.
  EXPECT_EQ(userDataFolder(), home + "/.local/share");
  EXPECT_EQ(userConfigFolder(), home + "/.config");
  EXPECT_EQ(systemSettingsPath(), home + "/.config/Twinsweep/Twinsweep.conf");
  setenv("XDG_DATA_HOME", "/abs/data", 1);
  EXPECT_EQ(userDataFolder(), "/abs/data");

  // For Qt's lookups too: relative values leave the environment.
  const char* savedDirs = getenv("XDG_DATA_DIRS");
  // Copied at once, since later setenv calls may invalidate the pointer from getenv; after this
  // savedDirs only tells whether the variable was set.
  const std::string dirs = savedDirs ? savedDirs : "";
  setenv("XDG_DATA_HOME", "relative/data", 1);
  // Five entries, one of them empty: "share", the empty one and "./x" are dropped, and the two
  // absolute ones stay in their order.
  setenv("XDG_DATA_DIRS", "share:/usr/local/share::/usr/share:./x", 1);
  setenv("XDG_CONFIG_DIRS", "etc", 1);
  ignoreRelativeXdgFolders();
  EXPECT_EQ(getenv("XDG_DATA_HOME"), nullptr);
  // Still holds "cfg" from the first half of the test until the call above removes it.
  EXPECT_EQ(getenv("XDG_CONFIG_HOME"), nullptr);
  EXPECT_STREQ(getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
  // A list left with no absolute entry is unset, not set to an empty text.
  EXPECT_EQ(getenv("XDG_CONFIG_DIRS"), nullptr);

  // The environment belongs to the whole process, so tests that run later would otherwise see
  // these values.
  setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  if (savedDirs) setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  else unsetenv("XDG_DATA_DIRS");
}
