/*
 * Checks MD5 digests of in-memory texts and of files against each other and against known values.
 * The in-memory digest is first pinned to published vectors, which lets the later tests use it as
 * the reference for file contents of many lengths. The remaining tests cover paths that must yield
 * no digest at all, and names that are not valid UTF-8.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/Digest.h"
#include "support/TestEnv.h"

using platform::fileMd5;
using platform::md5Hex;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(Digest, Rfc1321TestSuite) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  TempDir dir;
  for (auto [text, expected] : vectors) {
    EXPECT_EQ(md5Hex(text), expected) << text;
    writeFile(dir / "f", text);
    // A file without a digest turns into "none", which matches no vector, so a failed read shows
    // up as a mismatch.
    EXPECT_EQ(fileMd5(dir / "f").value_or("none"), expected) << text;
  }
}

// Texts are digested whole, files a read at a time through the digester:
// every length around the padding boundaries (55, 56, 64 bytes and their next
// block) must give one digest.
TEST(Digest, TextDigestMatchesTheStreamedOneAtEveryPaddingLength) {
  TempDir dir;
  std::string text;
  for (size_t n = 0; n <= 200; ++n) {
    writeFile(dir / "f", text);
    EXPECT_EQ(md5Hex(text), fileMd5(dir / "f").value_or("none")) << "length " << n;
    // The byte is added after the check, so round n tests exactly n bytes, starting with the empty
    // file. For n = 7 the byte added is 259 % 251 = 8.
    text += static_cast<char>(n * 37 % 251);
  }
}

TEST(Digest, LargeFileStreamsAcrossBuffers) {
  TempDir dir;
  // The 17 extra bytes make the size no multiple of the buffer, so the data ends in a partly
  // filled one.
  std::string big(platform::kDigestBufferSize * 3 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  writeFile(dir / "big", big);
  EXPECT_EQ(fileMd5(dir / "big"), md5Hex(big));
}

TEST(Digest, NoDigestForWhatCannotBeRead) {
  TempDir dir;
  EXPECT_FALSE(fileMd5(dir / "missing"));
  EXPECT_FALSE(fileMd5(dir.path())) << "a folder is not a regular file";
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(fileMd5(dir / "fifo")) << "a FIFO must be refused, not waited on";
  EXPECT_FALSE(fileMd5("/dev/zero")) << "a device would never end";
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  // The target is created so that the link resolves to a readable file; otherwise a missing target
  // alone could explain the refusal.
  writeFile(dir / "target", "x");
  EXPECT_FALSE(fileMd5(dir / "link")) << "links are never followed";

  writeFile(dir / "secret", "content");
  chmod((dir / "secret").c_str(), 0);
  const std::string path = dir / "secret";
  // Root reads everything; drop the capabilities that allow it.
  int rc = testsupport::runWithoutFileCapabilities([&] {
    // Code 2 keeps a root run that can still read the file from being mistaken for a digest
    // wrongly produced, which is code 1. Only 0, no digest, passes.
    if (getuid() == 0 && access(path.c_str(), R_OK) == 0) return 2;  // capabilities still there
    return fileMd5(path) ? 1 : 0;
  });
  EXPECT_EQ(rc, 0);
}

TEST(Digest, NonUtf8NamesAreReadUnchanged) {
  TempDir dir;
  const std::string name = dir / std::string("caf\xe9-\xff.txt");
  writeFile(name, "abc");
  EXPECT_EQ(fileMd5(name).value_or(""), "900150983cd24fb0d6963f7d28e17f72");
}
