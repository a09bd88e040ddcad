// Each removal method on real files and folders, and what the model keeps.
#include <dirent.h>
#include <unistd.h>

#include "RemovalFixture.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"

using namespace removaltest;

namespace {

// The home trash's record of an item trashed from `path`, or "".
std::string trashRecordFor(const std::string& path) {
  const std::string info = platform::userDataFolder() + "/Trash/info";
  DIR* dir = ::opendir(info.c_str());
  // A missing info folder counts as no record, so the permanent delete case passes whether or not
  // anything was ever trashed under this data folder.
  if (!dir) return {};
  std::string found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string record = readFile(info + "/" + e->d_name);
    // The line breaks on both sides make the path match a whole line, so a record for "/t/b" is
    // not taken for one of "/t/b2". The path is compared in its percent-encoded form, where the
    // space in "b b.jpg" reads %20.
    if (record.find("\nPath=" + platform::percentEncodePath(path) + "\n") != std::string::npos) found = record;
  }
  ::closedir(dir);
  return found;
}

// Three folders of equal content; the second has other names.
void makeFolderTrio(const TempDir& t) {
  for (const char* top : {"A", "C"}) {
    writeFile(t / (std::string(top) + "/x.txt"), "alpha alpha");
    // The three files of a folder hold 11, 5000 and 1 bytes, so each has exactly one partner of
    // equal content in another folder and a pairing by content has a single right answer.
    writeFile(t / (std::string(top) + "/sub/y.bin"), std::string(5000, 'b'));
    writeFile(t / (std::string(top) + "/.hidden"), "h");
  }
  writeFile(t / "B/renamed.txt", "alpha alpha");
  writeFile(t / "B/other/y2.bin", std::string(5000, 'b'));
  writeFile(t / "B/.h2", "h");
}

struct MethodCase {
  RemovalMethod method;
  bool folders;
};
// GoogleTest finds this by its name and signature and prints the case with it when a test fails.
// The method's numeric value is the index into removalChoices(), so the enum and that list must
// keep the same order.
void PrintTo(const MethodCase& c, std::ostream* os) {
  *os << removal::removalChoices()[static_cast<size_t>(c.method)].second << (c.folders ? " on folders" : " on files");
}

class EachMethod : public ::testing::TestWithParam<MethodCase> {};

// One body serves files and folders: a, b and c name either three equal files or the three folders
// of the trio, and b is the one selected. The checks before the switch hold for every method; the
// switch then looks at what is left where b was.
TEST_P(EachMethod, ReplacesOrRemovesTheSelectedCopyOnly) {
  const auto [method, folders] = GetParam();
  TempDir t;
  // The space in b's name makes the trash record lookup depend on percent-encoding.
  std::string a = t / "a.jpg", b = t / "b b.jpg", c = t / "c.jpg";
  if (folders) {
    makeFolderTrio(t);
    a = t / "A", b = t / "B", c = t / "C";
  } else {
    for (const auto& p : {a, b, c}) writeFile(p, "same picture bytes");
  }
  Model m;
  auto other = m.add({t / "lone1", t / "lone2"});  // untouched group, ahead in the list
  auto g = m.add({a, b, c});
  m.select(b);
  LogCapture log;
  m.remover->run(method);

  const auto* o = m.outcome(b);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(exists(a));
  EXPECT_TRUE(exists(c));
  EXPECT_TRUE(o->removed()) << o->reason;
  EXPECT_FALSE(m.listed(b));
  ASSERT_EQ(g->listAll.size(), 2u);
  EXPECT_EQ(g->original, a);
  EXPECT_EQ(m.state.duplicateMainArray.back(), g) << "a group that lost a copy moves to the end";
  EXPECT_EQ(m.state.duplicateMainArray.front(), other);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  switch (method) {
    case RemovalMethod::MoveToTrash:
      EXPECT_FALSE(exists(b));
      EXPECT_NE(trashRecordFor(b), "");
      break;
    case RemovalMethod::PermanentDelete:
      EXPECT_FALSE(exists(b));
      // A permanent delete must not pass through the trash, which a check for the missing file
      // alone would not show.
      EXPECT_EQ(trashRecordFor(b), "");
      break;
    case RemovalMethod::Alias: {
      EXPECT_FALSE(exists(b));
      // The alias is a new file beside the old name, so b itself is gone, unlike with the link
      // methods.
      const std::string entry = readFile(b + ".Alise");
      EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
      EXPECT_NE(entry.find("\nType=Link\n"), std::string::npos);
      EXPECT_NE(entry.find("\nURL=" + platform::fileUrlFromPath(a) + "\n"), std::string::npos) << entry;
      break;
    }
    case RemovalMethod::SymLink:
      EXPECT_TRUE(isSymlink(b));
      EXPECT_EQ(linkText(b), a);
      break;
    case RemovalMethod::HardLink:
      if (!folders) {
        // Inode numbers identify a file only within one file system; both copies lie in the same
        // temporary folder.
        EXPECT_EQ(inodeOf(b), inodeOf(a));
      } else {
        // The folder stays; each of its files shares the kept file of equal bytes.
        EXPECT_EQ(inodeOf(b + "/renamed.txt"), inodeOf(a + "/x.txt"));
        // The names differ on purpose: y2.bin can only find y.bin through its bytes.
        EXPECT_EQ(inodeOf(b + "/other/y2.bin"), inodeOf(a + "/sub/y.bin"));
        EXPECT_EQ(inodeOf(b + "/.h2"), inodeOf(a + "/.hidden"));
        EXPECT_EQ(readFile(b + "/renamed.txt"), "alpha alpha");
      }
      break;
    case RemovalMethod::Clone:  // needs a copy-on-write disk: clone_test
      break;
  }
  // After these three methods nothing is left at b to read, and a folder has no bytes of its own
  // to compare.
  if (!folders && method != RemovalMethod::MoveToTrash && method != RemovalMethod::PermanentDelete &&
      method != RemovalMethod::Alias) {
    EXPECT_EQ(readFile(b), "same picture bytes") << "the link reads as the kept copy";
  }
  // No temporary item is left beside the copies.
  EXPECT_FALSE(leftTemporaries(t.path()));
  expectInvariants(m.state);
  EXPECT_TRUE(m.state.duplicateSelectedArray.empty());
  // The whole list is compared, so an extra, missing or reordered call to the host fails too.
  EXPECT_EQ(m.host.calls, (std::vector<std::string>{"endSheet", "rebuildDisplayList", "toolbar 5"}));
}

// The suffix becomes part of the test name, which may hold only letters, digits and underscores,
// so the labels with spaces cannot serve. The enum value indexes the array: HardLink on folders
// gives "HardlinkFolders". A case for a further method needs its entry here first.
std::string caseName(const ::testing::TestParamInfo<MethodCase>& info) {
  static const char* names[] = {"Trash", "Delete", "Alias", "Symlink", "Hardlink"};
  return std::string(names[static_cast<int>(info.param.method)]) + (info.param.folders ? "Folders" : "Files");
}

INSTANTIATE_TEST_SUITE_P(Removal, EachMethod,
                         ::testing::Values(MethodCase{RemovalMethod::MoveToTrash, false},
                                           MethodCase{RemovalMethod::PermanentDelete, false},
                                           MethodCase{RemovalMethod::Alias, false},
                                           MethodCase{RemovalMethod::SymLink, false},
                                           MethodCase{RemovalMethod::HardLink, false},
                                           MethodCase{RemovalMethod::MoveToTrash, true},
                                           MethodCase{RemovalMethod::PermanentDelete, true},
                                           MethodCase{RemovalMethod::Alias, true},
                                           MethodCase{RemovalMethod::SymLink, true},
                                           MethodCase{RemovalMethod::HardLink, true}),
                         caseName);

}  // namespace

TEST(Removal, ChoicesInReviewOrder) {
  // The order matters beyond display, since PrintTo above picks a label by the method's numeric
  // value.
  std::vector<std::string> labels;
  for (const auto& [method, label] : removal::removalChoices()) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Move to Trash", "Permanent Delete", "Replace with Alias",
                                              "Replace with Symlink", "Replace with Hardlink",
                                              "Replace with Clone"}));
}

TEST(Removal, DryRunChangesNothing) {
  TempDir t;
  const std::string a = t / "a", b = t / "b";
  writeFile(a, "x");
  writeFile(b, "x");
  // All methods share the one pair of files, with a fresh model each; a dry run that touched the
  // disk would also upset the methods after it.
  for (const auto& [method, label] : removal::removalChoices()) {
    if (method == RemovalMethod::Clone) continue;  // on copy-on-write disks only: clone_test
    Model m;
    m.add({a, b});
    m.select(b);
    m.remover->run(method, /*dryRun=*/true);
    ASSERT_EQ(m.remover->outcomes().size(), 1u);
    // A dry run reports the outcome a real run would have, so removed() is true although the file
    // stays.
    EXPECT_TRUE(m.remover->outcomes()[0].removed()) << label << ": would be removed";
    EXPECT_EQ(readFile(b), "x") << label;
    EXPECT_FALSE(isSymlink(b)) << label;
    EXPECT_FALSE(exists(b + ".Alise")) << label;
    // The model must stay as it was too: the copy is still listed and selected, and the host hears
    // nothing.
    EXPECT_TRUE(m.listed(b)) << label;
    EXPECT_EQ(m.state.duplicateSelectedArray.size(), 1u) << label;
    EXPECT_TRUE(m.host.calls.empty()) << label;
    expectInvariants(m.state);
  }
}
