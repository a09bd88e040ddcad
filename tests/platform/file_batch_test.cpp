#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/FileBatch.h"
#include "platform/FileFacts.h"
#include "support/TestEnv.h"

using platform::FileBatch;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

size_t openDescriptors() {
  size_t n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) % 251);
  return s;
}

class FileBatchTest : public ::testing::TestWithParam<FileBatch::Mode> {};

}  // namespace

// What the walk saw may have changed: only the regular files it saw, as it
// saw them, are read, and an item is ok only when every byte asked for was
// there; when not, its error tells a failed call from an item that is no
// longer what the walk saw.
TEST_P(FileBatchTest, ReadsRegularFilesOnly) {
  TempDir dir;
  struct Case {
    std::string name;
    uint64_t size;  // as the walk saw it
    bool tail;
    bool ok;
    int error = 0;
  };
  std::vector<Case> cases;
  // More items than one round of the ring takes.
  for (int i = 0; i < 150; ++i) {
    const size_t size = i % 3 == 0 ? 100000 + i : 10 + i * 37;
    writeFile(dir / ("f" + std::to_string(i)), pattern(size, i));
    cases.push_back({"f" + std::to_string(i), size, size > 65536, true});
  }
  writeFile(dir / "target", "xyz");
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  writeFile(dir / "shrunk", std::string(5000, 's'));
  // Same size, but another file (renamed over it) or the same one edited
  // since the walk.
  writeFile(dir / "swapped", std::string(300, 'a'));
  writeFile(dir / "edited", std::string(300, 'b'));
  cases.push_back({"missing", 10, false, false, ENOENT});
  cases.push_back({"link", 3, false, false, ELOOP});
  cases.push_back({"fifo", 10, false, false});
  cases.push_back({"folder", 10, false, false});
  cases.push_back({"shrunk", 9000, true, false});
  cases.push_back({"swapped", 300, false, false});
  cases.push_back({"edited", 300, false, false});
  cases.push_back({"f1", 47, false, true});  // the same file twice is fine

  // What the walk saw; then the swap and the edit.
  std::vector<platform::FileFacts> walked;
  for (const Case& c : cases)
    walked.push_back(platform::lstatFacts(dir / c.name).value_or(platform::FileFacts{}));
  writeFile(dir / "other", std::string(300, 'a'));
  ASSERT_EQ(rename((dir / "other").c_str(), (dir / "swapped").c_str()), 0);
  const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "edited").c_str(), times, 0), 0);

  const size_t before = openDescriptors();
  std::vector<std::vector<char>> heads, tails;
  std::vector<FileBatch::Item> items;
  for (const Case& c : cases) {
    heads.emplace_back(c.tail ? 4096 : c.size);
    tails.emplace_back(c.tail ? 4096 : 0);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    FileBatch::Item item;
    item.name = cases[i].name.c_str();
    item.size = cases[i].size;
    item.device = walked[i].device;
    item.inode = walked[i].inode;
    item.modifiedNanos = walked[i].modifiedNanos;
    item.changedNanos = walked[i].changedNanos;
    item.head = heads[i].data();
    item.headLength = heads[i].size();
    item.tail = tails[i].data();
    item.tailLength = tails[i].size();
    items.push_back(item);
  }
  {
    FileBatch batch(GetParam());
    const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    batch.read(folder, items);
    close(folder);
  }
  EXPECT_EQ(openDescriptors(), before) << "every descriptor is closed";
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(items[i].ok, cases[i].ok) << cases[i].name;
    EXPECT_EQ(items[i].error, cases[i].error) << cases[i].name;
    if (!cases[i].ok) continue;
    const unsigned seed = static_cast<unsigned>(std::stoi(cases[i].name.substr(1)));
    const std::string whole = pattern(cases[i].size, seed);
    EXPECT_EQ(std::string(heads[i].begin(), heads[i].end()), whole.substr(0, heads[i].size())) << cases[i].name;
    EXPECT_EQ(std::string(tails[i].begin(), tails[i].end()), whole.substr(whole.size() - tails[i].size()))
        << cases[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FileBatchTest, ::testing::Values(FileBatch::Mode::Best, FileBatch::Mode::PlainCalls),
                         [](const auto& info) { return info.param == FileBatch::Mode::Best ? "best" : "plain"; });
