// Links on the disks people carry around: methods a file system cannot do
// are refused once with a plain sentence, and links on removable disks name
// their targets relative to themselves.
#include <sys/mount.h>

#include "RemovalFixture.h"
#include "removal/FileSystemLimits.h"
#include "removal/Journal.h"
#include "removal/Undo.h"
#include "support/LoopImage.h"

using namespace removaltest;
using testsupport::LoopImage;

namespace {

struct LinkLimitsTest : OwnStateFolder {};

}  // namespace

TEST_F(LinkLimitsTest, LinksAnExfatStickCannotHoldAreRefusedOnceForTheRun) {
  LoopImage fs("exfat", 64);
  if (!fs.mounted()) GTEST_SKIP() << fs.skipReason();
  struct Case {
    RemovalMethod method;
    const char* sentence;
  };
  for (const Case& c : {Case{RemovalMethod::SymLink, removal::kNoSymbolicLinksHere},
                        Case{RemovalMethod::HardLink, removal::kNoHardLinksHere}}) {
    SCOPED_TRACE(c.sentence);
    Model m;
    std::vector<std::string> copies;
    for (int i = 0; i < 3; ++i) {
      const std::string kept = fs / ("kept" + std::to_string(i)), copy = fs / ("copy" + std::to_string(i));
      writeFile(kept, "bytes " + std::to_string(i));
      writeFile(copy, "bytes " + std::to_string(i));
      m.add({kept, copy}, 7);
      m.select(copy);
      copies.push_back(copy);
    }
    LogCapture log;
    m.remover->run(c.method);
    for (const auto& copy : copies) {
      const auto* o = m.outcome(copy);
      EXPECT_FALSE(o->removed());
      EXPECT_EQ(o->reason, c.sentence);
      EXPECT_EQ(readFile(copy), "bytes " + copy.substr(copy.size() - 1));
      EXPECT_TRUE(m.listed(copy));
    }
    // One line for the run, not one system error per copy.
    size_t mentions = 0;
    for (const auto& line : log.lines()) mentions += line.find(c.sentence) != std::string::npos;
    EXPECT_EQ(mentions, 1u);
    EXPECT_FALSE(leftTemporaries(fs.path()));
    expectInvariants(m.state);
  }
}

TEST_F(LinkLimitsTest, LinksOnARemovableDiskAreRelativeAndStillUndo) {
  LoopImage fs("btrfs", 256);
  if (!fs.mounted()) GTEST_SKIP() << fs.skipReason();
  const std::string kept = fs / "photos/a.jpg", copy = fs / "backup/old/a.jpg";
  const std::string keptText = fs / "notes/b.txt", aliasCopy = fs / "backup/b.txt";
  writeFile(kept, "picture");
  writeFile(copy, "picture");
  writeFile(keptText, "text");
  writeFile(aliasCopy, "text");
  const auto onTheDisk = [&](const std::string& folder) { return folder.rfind(fs.path() + "/", 0) == 0; };

  Model m;
  m.add({kept, copy}, 7);
  m.select(copy);
  m.remover->setRemovableRule(onTheDisk);
  m.remover->run(RemovalMethod::SymLink);
  ASSERT_TRUE(m.outcome(copy)->removed()) << m.outcome(copy)->reason;
  EXPECT_EQ(linkText(copy), "../../photos/a.jpg");
  EXPECT_EQ(readFile(copy), "picture");

  Model aliases;
  aliases.add({keptText, aliasCopy}, 4);
  aliases.select(aliasCopy);
  aliases.remover->setRemovableRule(onTheDisk);
  aliases.remover->run(RemovalMethod::Alias);
  ASSERT_TRUE(aliases.outcome(aliasCopy)->removed()) << aliases.outcome(aliasCopy)->reason;
  EXPECT_NE(readFile(aliasCopy + ".Alise").find("\nURL=../notes/b.txt\n"), std::string::npos);

  // The disk mounted somewhere else: the link still reads the kept copy.
  TempDir elsewhere;
  if (::mount(fs.path().c_str(), elsewhere.path().c_str(), nullptr, MS_BIND, nullptr) == 0) {
    EXPECT_EQ(readFile(elsewhere / "backup/old/a.jpg"), "picture");
    ::umount(elsewhere.path().c_str());
  }

  // Undo takes the alias run, then the link run: the copy gets its own bytes again.
  ASSERT_TRUE(removal::undoLastRun().allRestored());
  const auto report = removal::undoLastRun();
  ASSERT_EQ(report.items.size(), 1u);
  EXPECT_TRUE(report.items[0].restored) << report.items[0].detail;
  EXPECT_FALSE(isSymlink(copy));
  EXPECT_EQ(readFile(copy), "picture");

  // Where the disk is not removable, links stay absolute.
  Model fixed;
  fixed.add({kept, copy}, 7);
  fixed.select(copy);
  fixed.remover->setRemovableRule([](const std::string&) { return false; });
  fixed.remover->run(RemovalMethod::SymLink);
  ASSERT_TRUE(fixed.outcome(copy)->removed()) << fixed.outcome(copy)->reason;
  EXPECT_EQ(linkText(copy), kept);
}
