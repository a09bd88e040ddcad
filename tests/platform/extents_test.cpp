// Shared storage and deduplication on the copy-on-write file systems users
// have, each on a loop image made by the test.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/Extents.h"
#include "support/LoopImage.h"
#include "support/TestEnv.h"

using platform::CloneResult;
using testsupport::forEachCopyOnWriteDisk;
using testsupport::LoopImage;
using testsupport::randomBytes;
using testsupport::runQuietly;

namespace {

// Runs cloneRange over the whole of source, whose length is found by seeking to its end. The size
// of dest is not looked at; the callers here pass files of equal size, so a result of Differs
// speaks of content.
CloneResult dedupe(const std::string& source, const std::string& dest) {
  const int s = ::open(source.c_str(), O_RDONLY);
  const int d = ::open(dest.c_str(), O_RDWR);
  const off_t length = ::lseek(s, 0, SEEK_END);
  CloneResult r = platform::cloneRange(s, d, static_cast<uint64_t>(length));
  ::close(s);
  ::close(d);
  return r;
}

}  // namespace

TEST(Extents, ClonesShareStorageAndPlainCopiesDoNot) {
  // The body runs for each disk in turn. A failed ASSERT inside returns from this lambda only, so
  // it ends the checks of that disk and not the function around it.
  forEachCopyOnWriteDisk([&](const LoopImage& fs, const char*) {
    testsupport::writeFile(fs / "a", randomBytes(3 << 20, 1));
    // With "always", cp fails rather than falling back to an ordinary copy, so success means the
    // storage really is shared. "never" below forces separate storage for the same bytes.
    ASSERT_TRUE(runQuietly("cp --reflink=always " + fs / "a" + " " + fs / "clone"));
    ASSERT_TRUE(runQuietly("cp --reflink=never " + fs / "a" + " " + fs / "plain"));
    EXPECT_TRUE(platform::mayShareExtents(fs / "a"));
    EXPECT_TRUE(platform::sharesStorage(fs / "a", fs / "clone"));
    EXPECT_FALSE(platform::sharesStorage(fs / "a", fs / "plain"));
    // A clone changed in the middle shares only part of its storage: no longer the same.
    ASSERT_TRUE(runQuietly("cp --reflink=always " + fs / "a" + " " + fs / "edited"));
    // One byte is written at offset 1048576, a third of the way into the 3 MiB file. Without
    // notrunc, dd would cut the file off at that offset, and the clone would differ in length too.
    ASSERT_TRUE(runQuietly("printf x | dd of=" + fs / "edited" + " bs=1 seek=1048576 conv=notrunc"));
    EXPECT_FALSE(platform::sharesStorage(fs / "a", fs / "edited"));
  });
}

TEST(Extents, DedupeMakesAnEqualCopyShareAndRefusesAnUnequalOne) {
  forEachCopyOnWriteDisk([&](const LoopImage& fs, const char*) {
    // Larger than one call's piece, and not a whole number of blocks.
    const std::string bytes = randomBytes((40 << 20) + 1234, 2);
    testsupport::writeFile(fs / "kept", bytes);
    testsupport::writeFile(fs / "copy", bytes);
    std::string other = bytes;
    // Flipping one bit guarantees a different byte whatever the random value was. The offset,
    // 34603013, lies beyond the first 32 MiB, so a long equal stretch comes before the difference.
    other[(33 << 20) + 5] ^= 1;  // differs only in the third piece
    testsupport::writeFile(fs / "other", other);

    const CloneResult same = dedupe(fs / "kept", fs / "copy");
    ASSERT_EQ(same.status, CloneResult::Status::Done) << same.error;
    // The count must cover all 41944274 bytes, including the 1234 that do not fill a block at the
    // end.
    EXPECT_EQ(same.bytesDeduped, bytes.size());
    EXPECT_TRUE(platform::sharesStorage(fs / "kept", fs / "copy"));
    EXPECT_EQ(testsupport::readFile(fs / "copy"), bytes);

    const CloneResult differs = dedupe(fs / "kept", fs / "other");
    EXPECT_EQ(differs.status, CloneResult::Status::Differs);
    EXPECT_EQ(testsupport::readFile(fs / "other"), other) << "an unequal file is left as it was";
    // Must hold even if equal pieces ahead of the difference had already been joined: sharing a
    // part is not sharing the storage.
    EXPECT_FALSE(platform::sharesStorage(fs / "kept", fs / "other"));
  });
}

TEST(Extents, OrdinaryDisksShareNothingAndRefuseDedupe) {
  testsupport::TempDir dir;
  if (platform::mayShareExtents(dir.path())) GTEST_SKIP() << "the temporary folder is on a copy-on-write disk";
  testsupport::writeFile(dir / "a", randomBytes(100000, 3));
  // The second file gets the same bytes, so the refusal below cannot be put down to unequal
  // content, and sharesStorage has to look further than equality.
  testsupport::writeFile(dir / "b", testsupport::readFile(dir / "a"));
  EXPECT_FALSE(platform::sharesStorage(dir / "a", dir / "b"));
  const CloneResult r = dedupe(dir / "a", dir / "b");
  EXPECT_EQ(r.status, CloneResult::Status::Unsupported) << r.error;
}
