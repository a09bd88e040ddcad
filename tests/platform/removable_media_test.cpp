// Which mounts count as removable disks, and the relative paths links on
// them are made with.
#include <gtest/gtest.h>

#include "platform/RemovableMedia.h"
#include "support/LoopImage.h"
#include "support/TestEnv.h"

using platform::MountEntry;

TEST(RemovableMedia, TheRuleByPlaceKindAndDevice) {
  struct Case {
    MountEntry mount;
    bool removable;
  };
  // Device 0:0 has no sysfs entry: only the place and the kind decide.
  const Case cases[] = {
      {{"/media/ana/STICK", "ext4", "/dev/sdz1"}, true},
      {{"/run/media/ana/Backup", "btrfs", "/dev/sdz2"}, true},
      {{"/mnt", "ext4", "/dev/sdz3"}, true},
      {{"/mnt/usb", "xfs", "/dev/sdz4"}, true},
      {{"/boot/efi", "vfat", "/dev/sdz5"}, true},
      {{"/srv/disk", "fuseblk", "/dev/sdz6"}, true},
      {{"/data", "exfat", "/dev/sdz7"}, true},
      {{"/", "ext4", "/dev/sdz8"}, false},
      {{"/home", "btrfs", "/dev/sdz9"}, false},
      {{"/mediathek", "ext4", "/dev/sdz10"}, false},
      {{"/home/ana/remote", "fuse.sshfs", "ana@host:"}, false},
  };
  // Either the place or the kind is enough: vfat at /boot/efi counts, and so does ext4 under /mnt.
  // /mediathek does not, since /media must match as a whole path component and not as a prefix of
  // the text.
  for (const Case& c : cases) EXPECT_EQ(platform::isRemovableMount(c.mount), c.removable) << c.mount.mountPoint;
}

TEST(RemovableMedia, AnExfatStickIsFoundAndCountsAsRemovable) {
  testsupport::LoopImage fs("exfat", 64);
  if (!fs.mounted()) GTEST_SKIP() << fs.skipReason();
  testsupport::writeFile(fs / "photos/a.jpg", "a");
  // Asked about a folder inside the image, so the answer has to be the mount that holds it, not
  // the path passed in.
  const auto mount = platform::mountOf(fs / "photos");
  ASSERT_TRUE(mount.has_value());
  EXPECT_EQ(mount->mountPoint, fs.path());
  EXPECT_TRUE(platform::onRemovableMedia(fs / "photos"));
  testsupport::TempDir t;
  // A lookup that named the image for any path would pass the checks above and fail here.
  EXPECT_NE(platform::mountOf(t.path())->mountPoint, fs.path());
}

TEST(RemovableMedia, RelativeLinkTexts) {
  struct Case {
    const char *link, *target, *text;
  };
  const Case cases[] = {
      {"/m/a/b/link", "/m/c/d", "../../c/d"},
      {"/m/a/link", "/m/a/t", "t"},
      {"/m/link", "/m/a/b", "a/b"},
      {"/m/a/b/link", "/m/a", ".."},
      {"/m/a b/link", "/m/c\xff/t", "../c\xff/t"},
      {"relative/link", "/m/t", "/m/t"},
  };
  // The text counts from the link's folder: from /m/a/b to /m/c/d it climbs twice to /m, then goes
  // down c/d. A link path that is itself relative gives no base, so the target comes back whole.
  for (const Case& c : cases) EXPECT_EQ(platform::relativeLinkText(c.link, c.target), c.text) << c.link;
}
