#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>

#include "platform/Digest.h"
#include "platform/Md5Lanes.h"
#include "support/TestEnv.h"

using platform::Md5Lanes;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

class Md5LanesTest : public ::testing::TestWithParam<unsigned> {};

}  // namespace

// Every length around the padding boundaries, and lengths that end lanes at
// different times, must give the plain digest (checked against known digests
// in digest_test) in every lane.
TEST_P(Md5LanesTest, MatchesThePlainDigestForEveryLengthAndLane) {
  std::mt19937 rng(7);
  std::vector<std::string> items;
  for (size_t n = 0; n <= 200; ++n) items.push_back(randomBytes(rng, n));
  for (size_t n : {32 * 1024 - 1, 32 * 1024, 32 * 1024 + 55, 32 * 1024 + 56, 100000, 300001})
    items.push_back(randomBytes(rng, n));
  std::vector<std::string_view> views(items.begin(), items.end());
  const auto digests = Md5Lanes(GetParam()).digests(views);
  ASSERT_EQ(digests.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(platform::hexOf(digests[i]), platform::md5Hex(items[i])) << "length " << items[i].size();
}

// Files are read to their end whatever their size; a file whose read fails is
// reported without a digest and the lane goes on with the next file.
TEST_P(Md5LanesTest, FilesAndFailedReads) {
  TempDir dir;
  std::mt19937 rng(11);
  std::map<uint64_t, std::string> expected;
  std::vector<int> fds;
  std::map<uint64_t, std::string> contents;
  std::map<uint64_t, uint64_t> offsets;
  uint64_t readable = 0;
  for (uint64_t i = 0; i < 40; ++i) {
    const std::string content = randomBytes(rng, (rng() % 5) == 0 ? 200000 + rng() % 70000 : rng() % 3000);
    const std::string path = dir / ("f" + std::to_string(i));
    writeFile(path, content);
    contents[i] = content;
    if (i % 9 == 4) {
      // A folder opens but cannot be read: a stand-in for an I/O error.
      fds.push_back(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    } else {
      fds.push_back(open(path.c_str(), O_RDONLY));
      expected[i] = platform::md5Hex(content);
      readable += content.size();
    }
  }
  size_t at = 0, failed = 0;
  std::map<uint64_t, std::string> got;
  uint64_t bytesRead = 0;
  Md5Lanes(GetParam()).run(
      [&](Md5Lanes::Source& s) {
        if (at == fds.size()) return false;
        s.fd = fds[at];
        s.token = at++;
        return true;
      },
      [&](uint64_t token, const std::optional<platform::Md5Digest>& d) {
        if (d) got[token] = platform::hexOf(*d);
        else ++failed;
      },
      [&](uint64_t token, uint64_t offset, std::string_view bytes) {
        // Each read continues where the last one of its file ended.
        EXPECT_EQ(offset, offsets[token]);
        EXPECT_EQ(bytes, contents[token].substr(offset, bytes.size()));
        offsets[token] += bytes.size();
        bytesRead += bytes.size();
        return true;
      });
  EXPECT_EQ(got, expected);
  EXPECT_EQ(failed, fds.size() - expected.size());
  EXPECT_EQ(bytesRead, readable);
  for (int fd : fds) EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "every file is closed after the run";
}

TEST_P(Md5LanesTest, StoppingEndsTheRunAndClosesFiles) {
  TempDir dir;
  std::vector<int> fds;
  for (int i = 0; i < 20; ++i) {
    writeFile(dir / ("f" + std::to_string(i)), std::string(100000, 'x'));
    fds.push_back(open((dir / ("f" + std::to_string(i))).c_str(), O_RDONLY));
  }
  size_t at = 0, reads = 0, done = 0;
  Md5Lanes(GetParam()).run(
      [&](Md5Lanes::Source& s) {
        if (at == fds.size()) return false;
        s.fd = fds[at++];
        return true;
      },
      [&](uint64_t, const std::optional<platform::Md5Digest>&) { ++done; },
      [&](uint64_t, uint64_t, std::string_view) { return ++reads < 3; });
  EXPECT_EQ(reads, 3u);
  EXPECT_EQ(done, 0u);
  for (size_t i = 0; i < at; ++i) EXPECT_EQ(fcntl(fds[i], F_GETFD), -1);
  for (size_t i = at; i < fds.size(); ++i) close(fds[i]);
}

INSTANTIATE_TEST_SUITE_P(Widths, Md5LanesTest, ::testing::ValuesIn(platform::md5LaneWidths()),
                         [](const auto& info) { return "lanes" + std::to_string(info.param); });
