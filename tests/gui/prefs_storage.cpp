// The preferences window's content cache controls and the date Keep Newest
// and Keep Oldest go by.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

#include "app/AppDelegate.h"
#include "app/mainView.h"
#include "app/preferences/PreferenceWindow.h"
#include "platform/ContentCache.h"
#include "review/KeepRules.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using preferences::PreferenceWindow;

namespace {
// As a namespace-scope constant this runs during static initialisation, before main starts, so the
// call has taken effect by the time a window is made.
const bool kLargeScreen = testsupport::useLargeOffscreenScreen();

// Goes by the name itself and does not follow a link: a symlink counts as existing even if its
// target is gone. Any lstat failure, not just a missing name, reads as false.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// An entry old enough to be stored (recent changes are not).
platform::ContentCacheKey oldKey() { return {1, 42, 4096, 1'000'000'000, 1'000'000'000}; }
}  // namespace

// Fixture keeps the preferences in memory, so a click is checked against both the stored key and
// the live settings. The cache tests work on real files in the cache folder, and the last test
// builds a whole AppDelegate instead of a Fixture.
class PrefsStorageTest : public QObject {
  Q_OBJECT

  struct Fixture {
    // The window is built on defaults and settings and writes to them on a click, so both are
    // declared before it: members are destroyed in reverse order, and the window goes first.
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    std::unique_ptr<PreferenceWindow> window;
    // The callback fills the defaults before the settings and the window read them. Called later,
    // it would leave the controls showing the built-in choices. Without a callback the store
    // starts empty.
    explicit Fixture(std::function<void(platform::MemoryUserDefaults&)> stored = {}) {
      if (stored) stored(defaults);
      settings.getAppSetting(defaults);
      window = std::make_unique<PreferenceWindow>(settings, defaults);
    }
  };

 private slots:
  // The controls open on what is stored, and a click writes the key, which
  // the next scan's settings and the results screen read back.
  void controlsShowAndWriteTheStoredChoices() {
    {
      Fixture f;
      QVERIFY(f.window->checkContentCache->isChecked());
      QVERIFY(f.window->keepByCreated->isChecked());
      QSignalSpy changed(f.window.get(), &PreferenceWindow::keepByDateChanged);

      f.window->checkContentCache->click();
      QCOMPARE(f.defaults.text("useContentCache").value_or(""), std::string("n"));
      QVERIFY(!f.settings.current()->useContentCache);
      // A second ScanSettings starts from the stored keys alone, so this proves the written value
      // can be read back, not just that the live settings changed.
      engine::ScanSettings reread;
      reread.getAppSetting(f.defaults);
      QVERIFY(!reread.current()->useContentCache);

      f.window->keepByModified->click();
      QCOMPARE(f.defaults.text(review::kKeepByDateKey).value_or(""), std::string("modified"));
      QCOMPARE(review::storedKeepBy(f.defaults), engine::DateBasis::Modified);
      // One signal since the spy was attached: the cache checkbox did not raise it, and moving
      // from one radio button to the other counts once, not once per button.
      QCOMPARE(changed.count(), 1);
    }
    // Starts from the opposite choices, so the checkbox click has to go from "n" back to "y".
    Fixture f([](auto& d) {
      d.setText("useContentCache", "n");
      d.setText(review::kKeepByDateKey, "modified");
    });
    QVERIFY(!f.window->checkContentCache->isChecked());
    QVERIFY(f.window->keepByModified->isChecked());
    f.window->checkContentCache->click();
    QVERIFY(f.settings.current()->useContentCache);
    QCOMPARE(f.defaults.text("useContentCache").value_or(""), std::string("y"));
  }

  // Clear Cache deletes the store's files only, and the process's next
  // store starts empty even though one was open.
  void clearCacheDeletesTheStoreAndNothingElse() {
    const std::string folder = platform::contentCacheFolder();
    auto cache = platform::sharedContentCache();
    QVERIFY(cache);
    platform::ContentCacheEntry entry;
    entry.quick = 7;
    const std::pair<platform::ContentCacheKey, platform::ContentCacheEntry> stored{oldKey(), entry};
    cache->record({&stored, 1});
    const platform::ContentCacheKey key = oldKey();
    // The entry must be found before the clear, or the empty lookup at the end would prove
    // nothing.
    QVERIFY(cache->lookup({&key, 1})[0].has_value());
    testsupport::writeFile(folder + "/notes.txt", "mine");
    testsupport::TempDir outside;
    testsupport::writeFile(outside / "target", "keep");
    // The link's name begins like the store's own file, so deleting by name alone would take it,
    // and following it would reach the target outside the folder.
    std::filesystem::create_symlink(outside / "target", folder + "/content.mdb.broken-1-2-3");
    QVERIFY(exists(folder + "/content.mdb"));
    // The test gives up its own handle here, so the click does not compete with one held by this
    // function.
    cache.reset();

    Fixture f;
    f.window->clearCacheButton->click();
    QCOMPARE(f.window->cacheStatus->text(), QString("The cache is cleared."));
    QVERIFY(!exists(folder + "/content.mdb"));
    QVERIFY(!exists(folder + "/content.mdb-lock"));
    QVERIFY(exists(folder + "/notes.txt"));
    QVERIFY(exists(folder + "/content.mdb.broken-1-2-3"));  // a link is not the store's
    QVERIFY(exists(outside / "target"));
    auto fresh = platform::sharedContentCache();
    QVERIFY(fresh);
    QVERIFY(!fresh->lookup({&key, 1})[0].has_value());
  }

  // A regular file takes the place of the cache folder, so the clear fails without depending on
  // permissions, which would not stop a test run as root.
  void clearCacheSaysWhenItCannot() {
    testsupport::TempDir base;
    testsupport::writeFile(base / "Twinsweep", "a file where the folder should be");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    setenv("XDG_CACHE_HOME", base.path().c_str(), 1);
    Fixture f;
    f.window->clearCacheButton->click();
    // Restored before the checks: a failed QVERIFY returns at once and would leave later tests
    // with the temporary folder.
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    QVERIFY2(f.window->cacheStatus->text().startsWith("The cache could not be cleared: "),
             qPrintable(f.window->cacheStatus->text()));
    QVERIFY(exists(base / "Twinsweep"));
  }

  // Through the real application: results on screen take the date chosen in
  // the preferences at once, so Keep Oldest keeps the oldest by that date.
  void resultsOnScreenFollowTheDateChosen() {
    testsupport::TempDir tree;
    testsupport::writeFile(tree / "first.txt", std::string(3000, 'a'));
    testsupport::writeFile(tree / "second.txt", std::string(3000, 'a'));
    // Made first, modified last: the two dates disagree.
    const timespec times[2] = {{0, UTIME_OMIT}, {2'000'000'000, 0}};
    // The second timespec is the modification time; UTIME_OMIT leaves the access time alone. No
    // creation time can be set this way, so first.txt stays the older by creation, while by
    // modification it is the newer, 2,000,000,000 s against 1,000,000,000 s.
    QCOMPARE(::utimensat(AT_FDCWD, (tree / "first.txt").c_str(), times, 0), 0);
    const timespec older[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, (tree / "second.txt").c_str(), older, 0), 0);

    auto owned = std::make_unique<platform::MemoryUserDefaults>();
    // At position 0 no size is skipped; the default of 100 KB would leave out these 3000-byte
    // files and there would be no group.
    owned->setNumber("SkipLessThen", 0);
    AppDelegate app(std::move(owned));
    app.launch();
    app.mainViewObj()->checkAndReloadTableView({tree.path()});
    app.nextButtonAction_toolbar();
    // The scan ends in its own time, so the second press waits for this toolbar state.
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, int64_t(4), 20000);
    app.nextButtonAction_toolbar();
    QCOMPARE(app.scanState().duplicateDisplayArray.size(), size_t{1});

    app.PreferencesbtnAction();
    auto* prefs = qobject_cast<PreferenceWindow*>(app.setting());
    QVERIFY(prefs);
    prefs->keepByModified->click();
    QCOMPARE(app.resultList().keepBy, engine::DateBasis::Modified);
    // The group on screen is reordered by the click itself, with no new scan: second.txt has the
    // earlier modification time and moves to the front.
    QCOMPARE(app.scanState().duplicateDisplayArray[0]->listAll.front()->urlFile, tree / "second.txt");
    prefs->keepByCreated->click();
    QCOMPARE(app.resultList().keepBy, engine::DateBasis::Created);
    prefs->close();
  }
};

TWINSWEEP_QTEST_MAIN(PrefsStorageTest)
#include "prefs_storage.moc"
