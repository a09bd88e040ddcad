// Runs the built twinsweep-scan on small temporary trees and checks what it
// prints, what it leaves on disk and how it exits.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Extents.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "review/ResultsFile.h"
#include "review/SizeFormat.h"
#include "support/LoopImage.h"
#include "support/RunProgram.h"
#include "support/TestEnv.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using Result = testsupport::ProgramRun;

// withoutFileCapabilities: as root, but without the capabilities that let root
// ignore file permissions.
Result runScan(const std::vector<std::string>& args, bool withoutFileCapabilities = false) {
  // Without the flag an empty function goes in as the setup step. With it, `dropFileCapabilities`
  // is handed over, and the one test that asks for this takes status 125 to mean that the
  // capabilities could not be dropped.
  return testsupport::runProgram(TWINSWEEP_SCAN_BINARY, args,
                                 withoutFileCapabilities ? testsupport::dropFileCapabilities : std::function<int()>{});
}

// A lone surrogate \udcXX in the document stands for the raw byte XX.
std::string bytesOf(const QString& s) {
  std::string out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !s[i - 1].isHighSurrogate())) {
      out += static_cast<char>(u - 0xDC00);
    } else {
      // A surrogate pair is converted as one piece, since half a pair has no UTF-8 form. `i` then
      // moves past the second half, so the low half of a real character is not taken for an
      // escaped byte: U+1F480 is D83D DC80, and DC80 lies inside the escape range.
      qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
      out += s.mid(i, n).toStdString();
      i += n - 1;
    }
  }
  return out;
}

// EXPECT is used because ASSERT works only in functions returning void. After a parse error the
// caller gets an empty object, in which every lookup gives an empty array or zero, so later checks
// fail without crashing.
QJsonObject parseJson(const std::string& text) {
  QJsonParseError error;
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
  return doc.object();
}

// Keeps the order of the document, because some tests check that order as well. A group without
// "copies" gives an empty list.
std::vector<std::string> copiesOf(const QJsonObject& group) {
  std::vector<std::string> out;
  for (const auto& v : group["copies"].toArray()) out.push_back(bytesOf(v.toString()));
  return out;
}

// `lstat` does not follow links, so a symbolic link counts as existing even when its target is
// gone.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The space a file takes on disk: sizes and minimum sizes are allocated sizes.
int64_t allocated(const std::string& path) {
  // `st_blocks` counts units of 512 bytes whatever the block size of the file system. With 4 KiB
  // blocks a 5000-byte file usually takes 8192 bytes. A path that cannot be examined gives -1,
  // which no real size equals.
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : -1;
}

// The tree every scan test starts from: one file duplicated one level down
// (a file group, since the folders differ), plus a unique file.
//   root/one.txt, root/sub/two.txt  equal
//   root/sub/other.bin              unique
struct Tree {
  TempDir dir;
  // `config` lies beside `root`, not inside it, so a settings file a test writes there is neither
  // scanned nor counted.
  std::string root, one, two, other, config;
  explicit Tree(const std::string& payload = std::string(5000, 'a')) {
    root = dir / "root";
    one = root + "/one.txt";
    two = root + "/sub/two.txt";
    other = root + "/sub/other.bin";
    config = dir / "settings.conf";
    writeFile(one, payload);
    testsupport::waitForNextFileTime();  // birth times order the copies
    writeFile(two, payload);
    writeFile(other, "something else entirely");
  }
  // Naming a settings file inside the temporary folder keeps the user's own settings out of the
  // result, and a minimum size of 0 keeps small files in. The file need not exist. Extra arguments
  // follow, so a test can override the minimum size.
  std::vector<std::string> args(std::vector<std::string> extra) const {
    std::vector<std::string> a{"--config=" + config, "--min-size=0"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
};

// The five items are the folders `root` and `sub` and the three files. The summary counts the
// original as one of the duplicates, hence 2 duplicates and twice the size for a single pair.
TEST(CliScan, TextOutputListsEachGroupAndASummary) {
  Tree t;
  const Result r = runScan(t.args({t.root}));
  ASSERT_EQ(r.status, 0) << r.err;
  const int64_t size = allocated(t.one);
  EXPECT_EQ(r.out,
            "Text: 2 copies, " + review::convertNumberToString(size) + " each\n"
            "  original     " + t.one + "\n"
            "  copy         " + t.two + "\n"
            "\n"
            "Examined 5 items: 2 duplicates in 1 group, " + review::convertNumberToString(2 * size) + " in total.\n")
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(CliScan, JsonDocumentHoldsGroupsAndCounters) {
  Tree t;
  // A third copy makes the order visible: oldest first, original first.
  testsupport::waitForNextFileTime();
  // One level further down and written after the other two, so neither depth nor age leaves its
  // place in the list in doubt.
  const std::string three = t.root + "/sub/deeper/three.txt";
  writeFile(three, std::string(5000, 'a'));
  writeFile(t.root + "/sub/deeper/filler.bin", "filler");

  const Result r = runScan(t.args({"--json", t.root}));
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject doc = parseJson(r.out);
  const QJsonArray groups = doc["groups"].toArray();
  ASSERT_EQ(groups.size(), 1) << r.out;
  const QJsonObject g = groups[0].toObject();
  EXPECT_EQ(g["kind"].toInt(), 40);
  const int64_t size = allocated(t.one);
  // The reported size is the allocated one, not the 5000 bytes of content.
  EXPECT_EQ(g["size"].toInteger(), size);
  EXPECT_EQ(bytesOf(g["original"].toString()), t.one);
  EXPECT_EQ(copiesOf(g), (std::vector<std::string>{t.one, t.two, three}));
  // The original is counted too, so three equal files give 3 duplicates and 3 * size of space, not
  // 2 and 2 * size.
  EXPECT_EQ(doc["totalDuplicateCount"].toInteger(), 3);
  EXPECT_EQ(doc["wastedSpaceDuplicates"].toInteger(), 3 * size);
  // Folders count as items: `root`, `sub` and `deeper`, plus five files, make 8.
  EXPECT_EQ(doc["totalCount"].toInteger(), 8);
  // The key is missing altogether, not an empty list, when no removal was asked for.
  EXPECT_FALSE(doc.contains("removed"));
}

TEST(CliScan, NamesThatAreNotUtf8SurviveTheJsonDocument) {
  TempDir d;
  // Latin-1 "café" (invalid UTF-8), a valid UTF-8 name, a newline and a quote.
  const std::string a = d / "caf\xe9.dat", b = d / "sub/\xc3\xa9t\xc3\xa9 \"new\nline\".dat";
  writeFile(a, std::string(3000, 'z'));
  writeFile(b, std::string(3000, 'z'));
  writeFile(d / "sub/x", "x");
  // `/` binds tighter than `+`, so the path is joined first and the option text is put in front of
  // it.
  const Result r = runScan({"--config=" + d / "c.conf", "--min-size=0", "--json", d.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The byte 0xE9 from the first name must not reach the output raw, or the document would not be
  // valid UTF-8. The next check looks for the escape itself, six plain ASCII characters in the
  // text.
  EXPECT_TRUE(platform::isValidUtf8(r.out));
  EXPECT_NE(r.out.find("caf\\udce9.dat"), std::string::npos) << r.out;
  const QJsonArray groups = parseJson(r.out)["groups"].toArray();
  ASSERT_EQ(groups.size(), 1);
  auto copies = copiesOf(groups[0].toObject());
  // The two files were written without waiting for a new file time, so their order by age is not
  // fixed. Both lists are sorted before they are compared.
  std::sort(copies.begin(), copies.end());
  std::vector<std::string> want{a, b};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(copies, want);

  // The desktop program's Open Results reads the document back to the same bytes.
  std::string error;
  const auto doc = review::parseResults(r.out, error);
  ASSERT_TRUE(doc) << error;
  const auto loaded = review::loadResults(*doc);
  ASSERT_EQ(loaded.groups.size(), 1u);
  // A name that did not survive the round trip could show up here as a dropped copy, or below as a
  // different path.
  EXPECT_EQ(loaded.droppedCopies, 0u);
  std::vector<std::string> read;
  for (const auto& c : loaded.groups[0]->listAll) read.push_back(c->urlFile);
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, want);

  // The text form cannot be broken or steered by a name either.
  const Result text = runScan({"--config=" + d / "c.conf", "--min-size=0", d.path()});
  // Here a byte that is not UTF-8 appears as `\xe9` and a newline as `\x0a`, while valid accented
  // letters and quotes stay as they are. A raw newline would let a file name start a line of its
  // own in the report.
  EXPECT_NE(text.out.find("caf\\xe9.dat"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\xc3\xa9t\xc3\xa9 \"new\\x0aline\".dat"), std::string::npos) << text.out;
}

TEST(CliScan, OptionsOverrideTheStoredSettingsForOneRunOnly) {
  // SUB, ABOVE and EQUAL in these texts are placeholders. The real folder and sizes are known only
  // once the case has its own `Tree`, so they are filled in inside the loop.
  struct Case {
    const char* name;
    std::vector<std::string> stored;  // key=value texts written to the settings first
    std::vector<std::string> options;
    size_t groups;
  };
  // The tree holds one pair of equal files, so each case comes down to 1 group if both copies are
  // considered and 0 if a setting or option leaves one out.
  const std::vector<Case> cases = {
      {"stored flat scan finds nothing below the listed folder", {"checkSubDir=n"}, {}, 0},
      {"--subdirs overrides it", {"checkSubDir=n"}, {"--subdirs"}, 1},
      {"--no-subdirs", {}, {"--no-subdirs"}, 0},
      {"--min-size above the copies", {}, {"--min-size=ABOVE"}, 0},
      {"--min-size equal to the copies", {}, {"--min-size=EQUAL"}, 1},
      {"--ignore-ext is lower-cased", {}, {"--ignore-ext=bin,TXT"}, 0},
      {"--ignore-ext= clears a stored list", {"ignoreFileTypeList=txt"}, {"--ignore-ext="}, 1},
      {"--ignore-folder", {}, {"--ignore-folder=SUB"}, 0},
      {"--ignore-folder= clears a stored list", {"ignoreFolderList=SUB"}, {"--ignore-folder="}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    {
      // The settings are written out and the store is closed at the end of this block, before the
      // program is started on the same file.
      auto store = platform::makeFileUserDefaults(t.config);
      for (const auto& kv : c.stored) {
        // The text is split at its first `=`: "checkSubDir=n" becomes the key `checkSubDir` and
        // the value `n`.
        const std::string key = kv.substr(0, kv.find('=')), value = kv.substr(kv.find('=') + 1);
        const std::string v = value == "SUB" ? t.root + "/sub" : value;
        // `rfind` with position 0 tests only whether the key starts with "ignore". Those keys hold
        // lists and are written with `setTexts`; the others hold a single text.
        if (key.rfind("ignore", 0) == 0) store->setTexts(key, {v});
        else store->setText(key, v);
      }
      store->synchronize();
    }
    std::vector<std::string> options;
    // The limit is compared with the allocated size, so the two cases sit on either side of it:
    // `size` itself still lets the copies through, `size + 1` drops both.
    const int64_t size = allocated(t.one);
    for (const auto& o : c.options) {
      if (o == "--ignore-folder=SUB") options.push_back("--ignore-folder=" + t.root + "/sub");
      else if (o == "--min-size=ABOVE") options.push_back("--min-size=" + std::to_string(size + 1));
      else if (o == "--min-size=EQUAL") options.push_back("--min-size=" + std::to_string(size));
      else options.push_back(o);
    }
    options.push_back("--json");
    // PATH goes last, after all options.
    options.push_back(t.root);
    // --min-size=0 comes first, so a later --min-size wins.
    const Result r = runScan(t.args(options));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(static_cast<size_t>(parseJson(r.out)["groups"].toArray().size()), c.groups) << r.out;

    // Nothing of the overrides was written back.
    auto store = platform::makeFileUserDefaults(t.config);
    // A newly made store reads the file again, so this sees what the run left on disk and not
    // values held from the setup above.
    for (const auto& kv : c.stored) {
      const std::string key = kv.substr(0, kv.find('='));
      if (key == "checkSubDir") {
        EXPECT_EQ(store->text(key).value_or(""), "n");
      } else {
        // An empty `--ignore-ext=` or `--ignore-folder=` clears the list for the run. If that had
        // been saved, the list would have no entry here instead of one.
        EXPECT_EQ(store->texts(key).value_or(std::vector<std::string>{}).size(), 1u);
      }
    }
    // Nor the defaults of a first run: with nothing stored, nothing is made.
    if (c.stored.empty()) {
      EXPECT_FALSE(exists(t.config));
    } else {
      EXPECT_FALSE(store->has("SkipLessThen"));
    }
  }
}

TEST(CliScan, HiddenAndPackageOptionsOverrideTheStoredSettings) {
  // `stored` is a key to be set to "n" before the run, and `option` is a command line option. An
  // empty text means that step is left out.
  struct Case {
    const char* stored;
    const char* option;
    size_t groups;
  };
  // The tree's text copy is listed in its folder's ".hidden" file; two
  // bundles of equal data size sit beside it.
  const std::vector<Case> cases = {
      {"", "", 2},
      {"", "--no-hidden", 1},
      {"checkHdn", "--hidden", 2},
      {"", "--no-packages", 1},
      {"checkPKG", "--packages", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.option);
    Tree t;
    // Listing `two.txt` here makes it hidden without a dot in its name. With hidden files left
    // out, `one.txt` has no partner and only the bundle group remains.
    writeFile(t.root + "/sub/.hidden", "two.txt\n");
    // The two bundles differ in their bytes and in their inner layout. Only the 9000 bytes of data
    // they each hold are equal, and that is enough to group them.
    writeFile(t.root + "/A.app/Contents/a", std::string(9000, '1'));
    writeFile(t.root + "/sub/B.app/b", std::string(9000, '2'));
    // Tests the first character, so the empty text counts as nothing stored.
    if (*c.stored) {
      auto store = platform::makeFileUserDefaults(t.config);
      store->setText(c.stored, "n");
      store->synchronize();
    }
    std::vector<std::string> args{"--json", t.root};
    // The option is put in front so that PATH stays the last argument.
    if (*c.option) args.insert(args.begin(), c.option);
    const Result r = runScan(t.args(args));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(static_cast<size_t>(parseJson(r.out)["groups"].toArray().size()), c.groups) << r.out;
  }
}

TEST(CliScan, WithoutConfigTheUsersSettingsAreReadButNotOverwritten) {
  Tree t;
  {
    // This is the store the program falls back on when no `--config` is given. That is also why
    // the runs below pass their arguments directly: `Tree::args` would add `--config`.
    auto store = platform::makeSystemUserDefaults();
    store->setText("checkSubDir", "n");
    store->synchronize();
  }
  Result r = runScan({"--min-size=0", "--json", t.root});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parseJson(r.out)["groups"].toArray().size(), 0);
  // The option wins for this run, and the check after it shows that the stored "n" is still in
  // place.
  r = runScan({"--min-size=0", "--subdirs", "--json", t.root});
  EXPECT_EQ(parseJson(r.out)["groups"].toArray().size(), 1);
  EXPECT_EQ(platform::makeSystemUserDefaults()->text("checkSubDir").value_or(""), "n");
  // The store outlives this test, so the key is taken out again. Left behind, it would turn later
  // runs without `--config` into flat scans.
  platform::makeSystemUserDefaults()->remove("checkSubDir");
}

TEST(CliScan, UsageErrorsExitWithStatusTwo) {
  Tree t;
  // Each entry is wrong in one way: an unknown option, a bad or missing value, a value where none
  // is taken, or options that do not go together.
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate", t.root},
      {"--min-size=12kb", t.root},
      {"--min-size=-1", t.root},
      {"--min-size"},
      {"--keep=largest", t.root},
      {"--keep=newest", "--remove=shred", t.root},
      {"--remove=delete", t.root},  // no rule for which copy stays
      {"--json=yes", t.root},
      {"--list"},  // only with --undo
      {"--undo", t.root},
      {"--undo", "--dry-run"},  // would put things back all the same
      {},  // no PATH
  };
  for (const auto& args : cases) {
    const Result r = runScan(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    // Usage errors go to the error stream only, so a caller reading standard output gets nothing
    // that could pass for a result.
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err.find("twinsweep-scan: "), std::string::npos) << shown;
    EXPECT_NE(r.err.find("usage: twinsweep-scan"), std::string::npos) << shown;
  }
  // Two of the cases name `--remove` with a real folder, so this shows that the arguments are
  // refused before any file is touched.
  EXPECT_TRUE(exists(t.one) && exists(t.two));
}

TEST(CliScan, HelpDescribesTheJsonEscape) {
  const Result r = runScan({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: twinsweep-scan"), std::string::npos);
  EXPECT_NE(r.out.find("\\udcXX"), std::string::npos);
  EXPECT_NE(r.out.find("--undo --list"), std::string::npos);
}

TEST(CliScan, MissingPathIsReportedAndSkipped) {
  Tree t;
  const std::string missing = t.dir / "no-such-folder";
  const Result r = runScan(t.args({"--json", missing, t.root}));
  // A missing PATH does not fail the run as long as the scan can go on with the others. The notice
  // goes to the error stream, which leaves the JSON on standard output whole.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_EQ(parseJson(r.out)["groups"].toArray().size(), 1);
}

TEST(CliScan, PhotoScanKeepsOnlyImagesAndMedia) {
  Tree t;  // its copies are text files
  const std::string p = t.root + "/p.jpg", q = t.root + "/sub/q.jpg";
  // The content is just the letter p repeated, which no image reader could decode, so the photo
  // scan has to accept these files without valid picture data.
  writeFile(p, std::string(6000, 'p'));
  testsupport::waitForNextFileTime();
  writeFile(q, std::string(6000, 'p'));
  Result r = runScan(t.args({"--json", t.root}));
  // Without `--photos` both pairs are found, the text files and the `.jpg` files. The second run
  // must drop the text pair.
  EXPECT_EQ(parseJson(r.out)["groups"].toArray().size(), 2);
  r = runScan(t.args({"--photos", "--json", t.root}));
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray groups = parseJson(r.out)["groups"].toArray();
  ASSERT_EQ(groups.size(), 1) << r.out;
  EXPECT_EQ(groups[0].toObject()["kind"].toInt(), 50);
  EXPECT_EQ(copiesOf(groups[0].toObject()), (std::vector<std::string>{p, q}));
}

TEST(CliRemoval, KeepAloneOnlySelects) {
  Tree t;
  const Result r = runScan(t.args({"--keep=newest", "--json", t.root}));
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject doc = parseJson(r.out);
  // "selected" lists the copies that would go, not the one that is kept: keeping the newest of two
  // selects the older.
  ASSERT_EQ(doc["selected"].toArray().size(), 1);
  EXPECT_EQ(bytesOf(doc["selected"].toArray()[0].toString()), t.one);  // the older copy goes
  EXPECT_FALSE(doc.contains("removed"));
  EXPECT_TRUE(exists(t.one) && exists(t.two));
}

TEST(CliRemoval, KeepInFolderWinsOverTheDateRule) {
  Tree t;  // one.txt is the older copy, sub/two.txt the newer
  // Both spellings of the folder, with and without a trailing slash, must work. The first
  // `--keep-in` names a folder that holds no copy, so the second decides. The date rule alone
  // would keep `one.txt` and select `two.txt`, the opposite of what is expected here.
  for (const auto& keepIn : {t.root + "/sub", t.root + "/sub/"}) {
    const Result r = runScan(t.args({"--keep=oldest", "--keep-in=" + t.root + "/nothing-here", "--keep-in=" + keepIn,
                                     "--json", t.root}));
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonArray selected = parseJson(r.out)["selected"].toArray();
    ASSERT_EQ(selected.size(), 1) << r.out;
    EXPECT_EQ(bytesOf(selected[0].toString()), t.one);
  }
  // "/su" is the beginning of the text "/sub" but not a folder above `two.txt`, so matching must
  // go by whole path parts. `--keep-in` also counts as a rule for which copy stays, so `--remove`
  // is accepted without `--keep`.
  const Result alone = runScan(t.args({"--keep-in=" + t.root + "/su", "--remove=delete", t.root}));
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_TRUE(exists(t.one) && exists(t.two)) << "no copy inside: the group is left alone, even with --remove";

  const Result byModified = runScan(t.args({"--keep=oldest", "--keep-by=modified", "--json", t.root}));
  ASSERT_EQ(byModified.status, 0) << byModified.err;
  EXPECT_EQ(parseJson(byModified.out)["selected"].toArray().size(), 1);
  const Result help = runScan({"--help"});
  for (const char* option : {"--keep-in=FOLDER", "--keep-by=created|modified"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // An unknown value for the option is a usage error, hence status 2.
  EXPECT_EQ(runScan(t.args({"--keep-by=accessed", t.root})).status, 2);
}

TEST(CliRemoval, ClonesOfTheKeptCopyStayUnlessAskedFor) {
  // Clones need a file system that can share storage, so the test brings its own btrfs image and
  // is skipped where that cannot be mounted.
  testsupport::LoopImage disk("btrfs", 256);
  if (!disk.mounted()) GTEST_SKIP() << disk.skipReason();
  writeFile(disk / "tree/kept", std::string(300000, 'k'));
  // With `always`, `cp` fails when it cannot share storage instead of quietly making an ordinary
  // copy, which would turn this into a test of plain duplicates.
  ASSERT_TRUE(testsupport::runQuietly("cp --reflink=always " + disk / "tree/kept" + " " + disk / "tree/clone"));
  TempDir dir;
  const std::string config = "--config=" + dir / "settings.conf";
  for (const bool include : {false, true}) {
    std::vector<std::string> args{config, "--min-size=0", "--keep=oldest", "--json", disk / "tree"};
    if (include) args.insert(args.begin(), "--include-shared");
    const Result r = runScan(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The clone is in the same group as the kept file either way. Only whether it is selected
    // depends on `--include-shared`.
    EXPECT_EQ(parseJson(r.out)["selected"].toArray().size(), include ? 1 : 0) << r.out;
  }
}

TEST(CliRemoval, DryRunChangesNothing) {
  for (const char* method : {"trash", "delete", "alias", "symlink", "hardlink"}) {
    SCOPED_TRACE(method);
    Tree t;
    struct stat before, after;
    ASSERT_EQ(lstat(t.two.c_str(), &before), 0);
    const Result r = runScan(t.args({"--keep=oldest", std::string("--remove=") + method, "--dry-run", t.root}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("would remove " + t.two), std::string::npos) << r.out;
    ASSERT_EQ(lstat(t.two.c_str(), &after), 0);
    // The same inode number shows that the file was not swapped for another one in between. A hard
    // link to the original, for example, would have the right content but the inode of `one.txt`.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(readFile(t.two), std::string(5000, 'a'));
    EXPECT_FALSE(exists(t.two + ".Alise"));
    // `sub` holds exactly `two.txt` and `other.bin`, so any item left behind by a removal method
    // would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.root + "/sub"), {}), 2);
  }
}

TEST(CliRemoval, RemovesTheSelectedCopiesAndListsThem) {
  {
    Tree t;
    const Result r = runScan(t.args({"--keep=oldest", "--remove=delete", t.root}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  removed      " + t.two + "\n"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(t.two));
    EXPECT_EQ(readFile(t.one), std::string(5000, 'a'));
  }
  {
    Tree t;
    const Result r = runScan(t.args({"--keep=oldest", "--remove=symlink", "--json", t.root}));
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject doc = parseJson(r.out);
    ASSERT_EQ(doc["removed"].toArray().size(), 1);
    EXPECT_EQ(bytesOf(doc["removed"].toArray()[0].toString()), t.two);
    EXPECT_EQ(doc["failed"].toArray().size(), 0);
    // The default passed is true, so a missing "dryRun" key fails the check just as a wrong value
    // does.
    EXPECT_EQ(doc["dryRun"].toBool(true), false);
    // The groups are reported as the scan found them.
    ASSERT_EQ(doc["groups"].toArray().size(), 1);
    // `two.txt` is a symbolic link by now, yet it is still listed as a copy.
    EXPECT_EQ(copiesOf(doc["groups"].toArray()[0].toObject()), (std::vector<std::string>{t.one, t.two}));
    EXPECT_EQ(std::filesystem::read_symlink(t.two).string(), t.one);
  }
}

TEST(CliRemoval, AFailureIsListedWithItsReasonAndExitsOne) {
  Tree t;
  // Root ignores permissions; the command runs without that power, and the
  // copy's folder lets it read but not delete.
  chmod((t.root + "/sub").c_str(), 0555);
  const Result r = runScan(t.args({"--keep=oldest", "--remove=delete", "--json", t.root}), true);
  // The permissions are put back before any check can end the test early, since otherwise the
  // temporary folder could not be emptied by a user other than root.
  chmod((t.root + "/sub").c_str(), 0755);
  if (r.status == 125) GTEST_SKIP() << "cannot drop capabilities here";
  // Status 1 means the run went through but something was not removed, as opposed to 2 for a usage
  // error.
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const QJsonObject doc = parseJson(r.out);
  ASSERT_EQ(doc["failed"].toArray().size(), 1) << r.out;
  const QJsonObject failure = doc["failed"].toArray()[0].toObject();
  EXPECT_EQ(bytesOf(failure["path"].toString()), t.two);
  EXPECT_FALSE(failure["reason"].toString().isEmpty());
  EXPECT_EQ(doc["removed"].toArray().size(), 0);
  EXPECT_TRUE(exists(t.two));
  EXPECT_NE(r.err.find("could not be removed"), std::string::npos);
}

TEST(CliRemoval, CloneIsRefusedWhereStorageCannotBeSharedAndHasNothingToUndo) {
  TempDir state;
  // The program inherits this variable, so its removal journal goes into a temporary folder and
  // the user's own journal is neither read nor changed.
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  {
    Tree t;
    // Whether the temporary folder can share storage depends on the machine. The refusal can be
    // tested only where it cannot, so this part is passed over elsewhere.
    if (!platform::mayShareExtents(t.root)) {
      const Result r = runScan(t.args({"--keep=oldest", "--remove=clone", t.root}));
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("nothing was removed: the file system of " + t.root + "/sub cannot share storage between files"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(readFile(t.two), std::string(5000, 'a'));
    }
  }
  testsupport::LoopImage fs("btrfs", 256);
  if (!fs.mounted()) {
    // GTEST_SKIP returns from the test at once, so the variable has to be cleared first or later
    // tests would inherit it.
    unsetenv("XDG_STATE_HOME");
    GTEST_SKIP() << fs.skipReason();
  }
  const std::string one = fs / "one.bin", two = fs / "sub/two.bin";
  writeFile(one, std::string(1 << 20, 'c'));
  testsupport::waitForNextFileTime();
  writeFile(two, std::string(1 << 20, 'c'));
  Result r = runScan({"--config=" + (state / "none.conf"), "--min-size=0", "--keep=oldest", "--remove=clone", fs.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(platform::sharesStorage(one, two));
  // The clone run is journaled, but there is nothing to undo: `two` is still a separate file with
  // the same bytes and only its storage is shared.
  r = runScan({"--undo", "--list"});
  EXPECT_NE(r.out.find("Replace with Clone  1 copy  nothing to put back\n    " + two +
                       "  (shares storage with the kept copy, nothing to put back: it is still its own file with its own "
                       "bytes)"),
            std::string::npos)
      << r.out;
  unsetenv("XDG_STATE_HOME");
}

TEST(CliUndo, ListsTheJournalAndPutsBackTheLastRun) {
  TempDir state;
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  Tree t;
  // The journal folder is new and empty, so this checks the answer when nothing was ever removed:
  // status 1 and a message.
  Result r = runScan({"--undo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("There is no removal to undo."), std::string::npos) << r.err;

  ASSERT_EQ(runScan(t.args({"--keep=oldest", "--remove=trash", t.root})).status, 0);
  ASSERT_FALSE(exists(t.two));
  r = runScan({"--undo", "--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The arrow marks the run that a plain `--undo` would take next.
  EXPECT_NE(r.out.find("Move to Trash  1 copy  1 undoable  <- next --undo\n    " + t.two + "  (in the Trash)"),
            std::string::npos)
      << r.out;

  r = runScan({"--undo"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("restored      " + t.two + ": put back from the Trash"), std::string::npos) << r.out;
  EXPECT_EQ(readFile(t.two), std::string(5000, 'a'));

  // A permanent delete is journaled but cannot be undone.
  ASSERT_EQ(runScan(t.args({"--keep=oldest", "--remove=delete", t.root})).status, 0);
  r = runScan({"--undo", "--list"});
  EXPECT_NE(r.out.find("Permanent Delete  1 copy  not undoable\n    " + t.two + "  (deleted, cannot be undone)"),
            std::string::npos)
      << r.out;
  // The undone run stays in the list, with the counts of what came back and what did not.
  EXPECT_NE(r.out.find("Move to Trash  1 copy  undone (1 restored, 0 not)"), std::string::npos) << r.out;
  // The journal now holds one run already undone and one that cannot be, so `--undo` finds nothing
  // to do and exits 1 as it did with an empty journal.
  EXPECT_EQ(runScan({"--undo"}).status, 1);

  // Something not restored exits 1 and says why.
  writeFile(t.two, std::string(5000, 'a'));
  ASSERT_EQ(runScan(t.args({"--keep=oldest", "--remove=trash", t.root})).status, 0);
  // A new file now occupies the path of the trashed copy. Undo must not overwrite it, so the old
  // copy is left in the Trash and reported.
  writeFile(t.two, "the user's new file");
  r = runScan({"--undo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not restored  " + t.two + ": another item now stands at its path; left in the Trash"),
            std::string::npos)
      << r.out;
  unsetenv("XDG_STATE_HOME");
}

}  // namespace

// Hits on a warm cache are the engine tests' business: files this fresh are
// never stored, so every run here misses.
TEST(CliScan, CacheStatsCountTheFilesLookedUpUnlessTheCacheIsOff) {
  Tree t;
  struct Case {
    std::vector<std::string> options;
    int64_t misses;
  };
  // Two misses for a tree of three files: only `one.txt` and `two.txt` are looked up, not the
  // unique `other.bin`. With `--no-cache` nothing is looked up, so even the misses stay at 0.
  const Case cases[] = {{{}, 2}, {{"--no-cache"}, 0}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--cache-stats", "--json", t.root});
    const Result r = runScan(t.args(args));
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject doc = parseJson(r.out);
    EXPECT_EQ(doc["groups"].toArray().size(), 1) << r.out;
    EXPECT_EQ(doc["cache"].toObject()["hits"].toInteger(), 0) << r.out;
    EXPECT_EQ(doc["cache"].toObject()["misses"].toInteger(), c.misses) << r.out;
    // Compared as a JSON value because `toBool()` would also give false for a missing key. This
    // way the key has to be there.
    EXPECT_EQ(doc["cache"].toObject()["resultReused"], QJsonValue(false)) << r.out;
  }
  const Result text = runScan(t.args({"--cache-stats", t.root}));
  EXPECT_NE(text.out.find("\nContent cache: 0 hits, 2 misses.\n"), std::string::npos) << text.out;
  EXPECT_FALSE(runScan(t.args({"--json", t.root})).out.find("\"cache\"") != std::string::npos);
}

// Started with few descriptors allowed (a soft limit of 1024, as on many
// desktops, against one worker's 64 files opened at once times the cores; or
// a hard limit as low), the scan still reads every file.
TEST(CliScan, FewDescriptorsLeaveNoFileUnread) {
  Tree t;
  constexpr int kPairs = 200;
  for (int i = 0; i < kPairs; ++i) {
    // Both the number and the length change with `i`, so each file equals only its partner and
    // every pair makes a group of its own.
    const std::string bytes = "pair " + std::to_string(i) + std::string(100 + i, 'x');
    writeFile(t.root + "/many/a" + std::to_string(i), bytes);
    writeFile(t.root + "/many/b" + std::to_string(i), bytes);
  }
  // Larger files, read whole after their ends matched.
  for (int i = 0; i < 20; ++i) {
    std::string bytes(200 * 1024, 'y');
    // All 40 large files have the same size and the same bytes at both ends. Only this byte in the
    // middle, 'a' to 't', tells the pairs apart, so reading just the ends would throw them all
    // together.
    bytes[100 * 1024] = static_cast<char>('a' + i);
    writeFile(t.root + "/large/a" + std::to_string(i), bytes);
    writeFile(t.root + "/large/b" + std::to_string(i), bytes);
  }
  for (const bool hardToo : {false, true}) {
    SCOPED_TRACE(hardToo ? "hard limit as low" : "soft limit low");
    // The cache is off, so the second run cannot take its answers from the first and has to open
    // the files again. The function is the setup step for the program and returns 0 only if the
    // limit was set.
    const Result r = testsupport::runProgram(TWINSWEEP_SCAN_BINARY, t.args({"--no-cache", "--json", t.root}), [&] {
      rlimit limit{};
      if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
      limit.rlim_cur = 20;
      // With only the soft limit lowered, a program may raise it again up to the hard limit.
      // Lowering both takes that way out from a program without privileges, which then has to
      // manage with 20 descriptors.
      if (hardToo) limit.rlim_max = 20;
      return setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // 200 small pairs, 20 large pairs and the tree's own pair make 221 groups. A single unread
    // file would leave its partner alone and cost one group.
    EXPECT_EQ(parseJson(r.out)["groups"].toArray().size(), kPairs + 20 + 1) << r.err;
  }
}
