// One item under two spellings on a folder that ignores case (ext4 casefold,
// or exFAT through its FUSE driver, which even gives each spelling its own
// inode number). The scan makes them one item; removal never takes one for a copy
// of the other.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "RemovalFixture.h"
#include "engine/ScanEngine.h"
#include "platform/UserDefaults.h"

using namespace removaltest;

namespace {

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A folder that ignores case: an ext4 image with casefold where the kernel
// has it, else an exFAT image through exfat-fuse, each on a loop device.
// `base` is the folder; `why` says what was missing when there is none.
struct CaseInsensitiveFolder {
  TempDir dir;
  std::string image = dir / "fs.img", at = dir / "mnt", base, device, why;
  bool fuse = false, mounted = false;
  CaseInsensitiveFolder() {
    testsupport::makeDirs(at);
    if (tryCasefold()) return;
    if (std::system(("truncate -s 16M '" + image + "' && mkfs.exfat '" + image + "' >/dev/null 2>&1").c_str()) != 0) {
      why = "no casefold in this kernel, and mkfs.exfat is not available";
      return;
    }
    device = output("losetup -f --show '" + image + "' 2>/dev/null");
    if (device.empty()) {
      why = "no loop device";
      return;
    }
    if (std::system(("mount.exfat-fuse '" + device + "' '" + at + "' >/dev/null 2>&1").c_str()) != 0) {
      why = "no casefold in this kernel, and exfat-fuse cannot mount here";
      return;
    }
    fuse = mounted = true;
    base = at;
  }
  ~CaseInsensitiveFolder() {
    if (mounted && fuse && std::system(("fusermount -u '" + at + "' 2>/dev/null || umount '" + at + "'").c_str()) != 0)
      std::fprintf(stderr, "cannot unmount %s\n", at.c_str());
    if (mounted && !fuse && std::system(("umount '" + at + "'").c_str()) != 0)
      std::fprintf(stderr, "cannot unmount %s\n", at.c_str());
    if (!device.empty() && std::system(("losetup -d '" + device + "'").c_str()) != 0)
      std::fprintf(stderr, "cannot detach %s\n", device.c_str());
  }

 private:
  bool tryCasefold() {
    if (std::system(("truncate -s 32M '" + image + "' && mkfs.ext4 -q -F -O casefold '" + image +
                     "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + at + "' >/dev/null 2>&1")
                        .c_str()) != 0) {
      ::unlink(image.c_str());
      return false;
    }
    mounted = true;
    base = at + "/cf";
    testsupport::makeDirs(base);
    if (std::system(("chattr +F '" + base + "' 2>/dev/null").c_str()) == 0) return true;
    if (std::system(("umount '" + at + "'").c_str()) != 0) std::fprintf(stderr, "cannot unmount %s\n", at.c_str());
    mounted = false;
    ::unlink(image.c_str());
    return false;
  }
};

}  // namespace

TEST(RemovalSpelling, OneItemUnderTwoSpellingsIsNeverItsOwnDuplicate) {
  CaseInsensitiveFolder fs;
  if (!fs.mounted) GTEST_SKIP() << "no case-insensitive folder to test on: " << fs.why;
  const std::string tc = fs.base + "/tc";
  writeFile(tc + "/photo.jpg", std::string(5000, 'p'));
  writeFile(tc + "/a/inside.txt", std::string(3000, 'i'));
  ASSERT_TRUE(exists(tc + "/PHOTO.JPG")) << "the folder ignores case";

  // The scan lists each item under its own spelling once.
  for (const auto& [one, other] : {std::pair{tc + "/photo.jpg", tc + "/PHOTO.JPG"}, std::pair{tc + "/a", tc + "/A"}}) {
    Model m;
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    engine::InlineScanHost host;
    engine::ScanEngine scan(settings, defaults, m.state, host);
    scan.setSnapshotAdjustment([](engine::PreferenceSnapshot& s) { s.nub = 0; });
    ASSERT_TRUE(scan.StartScan({one, other}));
    scan.waitForScan();
    EXPECT_TRUE(m.state.duplicateMainArray.empty()) << one << " and " << other << " are one item";
  }

  // Records that hold both spellings anyway: no method acts on either.
  for (RemovalMethod method : {RemovalMethod::MoveToTrash, RemovalMethod::PermanentDelete, RemovalMethod::SymLink,
                               RemovalMethod::HardLink}) {
    for (const auto& [kept, copy] : {std::pair{tc + "/photo.jpg", tc + "/PHOTO.JPG"},
                                     std::pair{tc + "/PHOTO.JPG", tc + "/photo.jpg"},
                                     std::pair{tc + "/a", tc + "/A"},
                                     std::pair{tc + "/photo.jpg", fs.base + "/TC/photo.jpg"}}) {
      Model m;
      m.add({kept, copy});
      m.select(copy);
      m.remover->run(method);
      const auto* o = m.outcome(copy);
      ASSERT_NE(o, nullptr);
      EXPECT_FALSE(o->removed()) << copy;
      EXPECT_EQ(o->reason, removal::kNotExactName) << copy;
    }
    EXPECT_EQ(readFile(tc + "/photo.jpg"), std::string(5000, 'p'));
    EXPECT_EQ(readFile(tc + "/a/inside.txt"), std::string(3000, 'i'));
  }
}
