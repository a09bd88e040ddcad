// Folders named on the command line, or handed over by a later launch, reach
// the folder list as the bytes the shell passed.
#include <QDir>
#include <QTest>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/mainView.h"
#include "support/QtTestMain.h"

namespace {

std::vector<std::string> parse(std::vector<std::string> args) {
  args.insert(args.begin(), "twinsweep");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return commandline::folderArguments(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

class LaunchFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void argumentsAreFoldersOnly() {
    testsupport::TempDir dir;
    testsupport::makeDirs(dir / "a");
    testsupport::makeDirs(dir / "-dash");
    testsupport::makeDirs(dir / "caf\xe9");  // Latin-1, not UTF-8
    testsupport::writeFile(dir / "file.txt", "x");
    const std::string here = QDir::currentPath().toStdString();
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir.path())));

    // Relative names are made absolute here: a running copy has its own
    // current folder. Files, missing names and options are left out.
    const std::vector<std::string> got =
        parse({"a/", "file.txt", "missing", "--unknown", dir / "caf\xe9", "--", "-dash"});
    QDir::setCurrent(QString::fromStdString(here));
    const std::vector<std::string> want = {dir / "a", dir / "caf\xe9", dir / "-dash"};
    QCOMPARE(got, want);
  }

  void handedOverFoldersJoinTheList() {
    testsupport::TempDir dir;
    testsupport::makeDirs(dir / "one");
    testsupport::makeDirs(dir / "t\xffo");
    AppDelegate app(std::make_unique<platform::MemoryUserDefaults>());
    app.launch();

    const std::vector<std::string> sent = {dir / "one", dir / "t\xffo", dir / "one"};
    commandline::openFolders(app, commandline::fromBus(commandline::toBus(sent)));
    const std::vector<std::string> want = {dir / "one", dir / "t\xffo"};
    QCOMPARE(app.mainViewObj()->folderList, want);
    QCOMPARE(app.typetoolbar, int64_t(1));  // the scan can start

    // Elsewhere than the folder list (here the results screen) nothing joins.
    app.makeWindowFor(2);
    testsupport::makeDirs(dir / "late");
    commandline::openFolders(app, {dir / "late"});
    QCOMPARE(app.mainViewObj()->folderList, want);
  }
};

TWINSWEEP_QTEST_MAIN(LaunchFoldersTest)
#include "launch_folders.moc"
