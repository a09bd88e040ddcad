// Replace with Clone on the copy-on-write disks users have, each a loop
// image made by the test, and its refusal everywhere else.
#include <sys/stat.h>
#include <sys/vfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "RemovalFixture.h"
#include "platform/Extents.h"
#include "removal/ContentCheck.h"
#include "removal/FileSystemLimits.h"
#include "removal/Journal.h"
#include "removal/Undo.h"
#include "support/LoopImage.h"

using namespace removaltest;
using testsupport::forEachCopyOnWriteDisk;
using testsupport::LoopImage;
using testsupport::randomBytes;

namespace {

// Free bytes of the file system after its pending changes are written.
uint64_t freeBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  ::syncfs(fd);
  struct statfs s {};
  ::fstatfs(fd, &s);
  ::close(fd);
  // Blocks open to ordinary users, widened to 64 bits before multiplying so that the product
  // cannot overflow a narrower type.
  return static_cast<uint64_t>(s.f_bavail) * static_cast<uint64_t>(s.f_bsize);
}

// The word struct is needed in the return type because the function stat hides the type of the
// same name. A failed lstat leaves every field zero.
struct stat statOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Gives access and modification time the same whole second. A failed assertion leaves only this
// helper; the calling test goes on.
void setModeAndTime(const std::string& path, mode_t mode, time_t seconds) {
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The state folder of its own matters here because the first test reads the journal back.
struct CloneTest : OwnStateFolder {};

}  // namespace

TEST_F(CloneTest, ACloneFreesTheSpaceAndLeavesBothFilesAsTheyWere) {
  forEachCopyOnWriteDisk([&](const LoopImage& fs, const char* type) {
    // 24 MiB of random bytes: too many to be lost among small changes in free space, and of a kind
    // that compression cannot shrink.
    const std::string bytes = randomBytes(24 << 20, 7);
    const std::string kept = fs / "kept.bin", copy = fs / "the copy.bin";
    writeFile(kept, bytes);
    writeFile(copy, bytes);
    // A distinct mode and a time long past, so a run that recreated the copy or touched its time
    // would show in the checks below.
    setModeAndTime(copy, 0640, 1500000000);
    const struct stat before = statOf(copy);
    // If the two files shared storage from the start, finding them shared after the run would
    // prove nothing.
    ASSERT_FALSE(platform::sharesStorage(kept, copy));

    {  // A dry run says it would and shares nothing.
      Model m;
      m.add({kept, copy}, static_cast<int64_t>(bytes.size()));
      m.select(copy);
      m.remover->run(RemovalMethod::Clone, true);
      ASSERT_TRUE(m.outcome(copy)->removed()) << m.outcome(copy)->reason;
      EXPECT_FALSE(platform::sharesStorage(kept, copy));
    }

    // Taken after the dry run and right before the real one, so the difference belongs to the
    // clone alone.
    const uint64_t freeBefore = freeBytes(fs.path());
    Model m;
    m.add({kept, copy}, static_cast<int64_t>(bytes.size()));
    m.select(copy);
    m.remover->run(RemovalMethod::Clone);
    const auto* o = m.outcome(copy);
    ASSERT_TRUE(o->removed()) << o->reason;
    const uint64_t freeAfter = freeBytes(fs.path());
    std::printf("%s: %llu KiB free before the clone, %llu KiB after\n", type,
                static_cast<unsigned long long>(freeBefore >> 10), static_cast<unsigned long long>(freeAfter >> 10));
    EXPECT_TRUE(platform::sharesStorage(kept, copy));
    // Asks for half the size, 12 of 24 MiB, which leaves room for the file system's own
    // bookkeeping.
    EXPECT_GE(freeAfter, freeBefore + bytes.size() / 2) << "the copy's own storage came free";

    // Both are still their own files, with their bytes, names, mode and times.
    const struct stat after = statOf(copy);
    // The same inode shows the file was not replaced by a new one, and the single link below tells
    // a clone from a hard link.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 1u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(readFile(copy), bytes);
    EXPECT_EQ(readFile(kept), bytes);
    // The copy leaves the results although its file is still on disk.
    EXPECT_FALSE(m.listed(copy));
    expectInvariants(m.state);

    // The journal says "clone"; undo has nothing to put back.
    const auto runs = removal::Journal::standard().read();
    ASSERT_FALSE(runs.empty());
    // The disks share one state folder within this test, so the journal may hold runs from an
    // earlier disk; the last one is this run.
    EXPECT_EQ(removal::methodName(runs.back().method), "clone");
    ASSERT_EQ(runs.back().entries.size(), 1u);
    EXPECT_EQ(runs.back().entries[0].now, removal::NowStands::SharesStorage);
    EXPECT_FALSE(runs.back().entries[0].undoable());

    // Cloned again: already sharing, so kept rather than failed.
    Model again;
    again.add({kept, copy}, static_cast<int64_t>(bytes.size()));
    again.select(copy);
    again.remover->run(RemovalMethod::Clone);
    EXPECT_TRUE(again.outcome(copy)->kept());
    EXPECT_EQ(again.outcome(copy)->reason, removal::kAlreadySharesStorage);
    EXPECT_TRUE(again.remover->failures().empty());
  });
}

TEST_F(CloneTest, TheKernelRefusesACopyWhoseBytesDiffer) {
  forEachCopyOnWriteDisk([&](const LoopImage& fs, const char*) {
    const std::string bytes = randomBytes(1 << 20, 8);
    const std::string kept = fs / "kept", copy = fs / "copy";
    writeFile(kept, bytes);
    writeFile(copy, bytes);
    // Other bytes of the same size and time before the scan: a false match
    // that only a comparison can tell.
    forgeSameSizeAndTime(copy);
    // Half of 1 MiB is 524288, so the byte at that offset is the one that differs. It is read back
    // now to show later that the refused run left it alone.
    const std::string forged = readFile(copy);
    Model m;
    // The group records the copy's identity after the forging, so the copy counts as unchanged
    // since the scan and the refusal has to come from its bytes.
    m.add({kept, copy}, static_cast<int64_t>(bytes.size()));
    m.select(copy);
    m.remover->run(RemovalMethod::Clone);
    const auto* o = m.outcome(copy);
    EXPECT_FALSE(o->removed());
    EXPECT_EQ(o->reason, removal::kContentsDiffer);
    EXPECT_EQ(readFile(copy), forged);
    EXPECT_FALSE(platform::sharesStorage(kept, copy));
    EXPECT_TRUE(m.listed(copy));
  });
}

TEST_F(CloneTest, AFolderCopyIsClonedFileByFileByExactName) {
  LoopImage fs("btrfs", 256);
  if (!fs.mounted()) GTEST_SKIP() << fs.skipReason();
  const std::string big = randomBytes(3 << 20, 9);
  for (const char* top : {"K", "C"}) {
    writeFile(fs / (std::string(top) + "/a.txt"), "alpha alpha alpha");
    writeFile(fs / (std::string(top) + "/sub/b.bin"), big);
    writeFile(fs / (std::string(top) + "/.hidden"), std::string(9000, 'h'));
  }
  setModeAndTime(fs / "C/sub/b.bin", 0600, 1400000000);
  const struct stat before = statOf(fs / "C/sub/b.bin");
  Model m;
  // K comes first and so is the original. The 4 MiB is a round figure, not the sum of the files.
  auto g = m.add({fs / "K", fs / "C"}, 4 << 20);
  // groupOf does not set the type, so the folder kind is given by hand before the run.
  g->type = engine::kKindFolder;
  m.select(fs / "C");
  m.remover->run(RemovalMethod::Clone);
  ASSERT_TRUE(m.outcome(fs / "C")->removed()) << m.outcome(fs / "C")->reason;
  EXPECT_TRUE(platform::sharesStorage(fs / "K/sub/b.bin", fs / "C/sub/b.bin"));
  EXPECT_TRUE(platform::sharesStorage(fs / "K/.hidden", fs / "C/.hidden"));
  const struct stat after = statOf(fs / "C/sub/b.bin");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(readFile(fs / "C/sub/b.bin"), big);
  // Only the bytes are checked for this file: btrfs can keep so few inline in its metadata, with
  // no extent of their own to share.
  EXPECT_EQ(readFile(fs / "C/a.txt"), "alpha alpha alpha");

  // A file the kept folder holds under another name is not paired by content.
  writeFile(fs / "K2/x.txt", "same");
  writeFile(fs / "C2/y.txt", "same");
  Model renamed;
  auto g2 = renamed.add({fs / "K2", fs / "C2"}, 4);
  g2->type = engine::kKindFolder;
  renamed.select(fs / "C2");
  renamed.remover->run(RemovalMethod::Clone);
  const auto* o = renamed.outcome(fs / "C2");
  EXPECT_FALSE(o->removed());
  // Looks for a part of the reason only, so the rest of its wording stays free.
  EXPECT_NE(o->reason.find("no item of exactly this name"), std::string::npos) << o->reason;
}

TEST_F(CloneTest, OrdinaryDisksAreRefusedWithTheReason) {
  TempDir t;
  if (platform::mayShareExtents(t.path())) GTEST_SKIP() << "the temporary folder is on a copy-on-write disk";
  writeFile(t / "kept", "same bytes");
  writeFile(t / "copy", "same bytes");
  Model m;
  m.add({t / "kept", t / "copy"}, 10);
  m.select(t / "copy");
  const auto survey = removal::surveyStorageSharing(m.state.duplicateSelectedArray);
  EXPECT_FALSE(survey.any);
  // The survey names the selected copy, while the reason given by the run below names the folder
  // that holds it.
  EXPECT_EQ(survey.firstUnable, t / "copy");
  m.remover->run(RemovalMethod::Clone);
  const auto* o = m.outcome(t / "copy");
  EXPECT_FALSE(o->removed());
  EXPECT_EQ(o->reason, "the file system of " + t.path() + " cannot share storage between files");
  EXPECT_EQ(readFile(t / "copy"), "same bytes");

  LoopImage fs("btrfs", 256);
  // A plain return and not a skip, because the refusal on the ordinary disk has already been
  // checked.
  if (!fs.mounted()) return;
  writeFile(fs / "a", "x");
  Model cow;
  // The other member lies on the ordinary disk, and a clone cannot cross file systems. The survey
  // still says yes for the selected file on btrfs, so its answer concerns the disk and does not
  // promise that the pair can be cloned.
  cow.add({fs / "a", t / "kept"}, 1);
  cow.select(fs / "a");
  EXPECT_TRUE(removal::surveyStorageSharing(cow.state.duplicateSelectedArray).any);
}
