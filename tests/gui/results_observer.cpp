// The results screen carries out the result model's calls itself, in the real
// application: nothing between them drops one.
#include <QLineEdit>
#include <QTest>

#include "app/AppDelegate.h"
#include "app/mainView.h"
#include "review/ui/resultView.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

class ResultsObserverTest : public QObject {
  Q_OBJECT

 private slots:
  void theModelsCallsReachTheScreen() {
    testsupport::TempDir tree;
    testsupport::writeFile(tree / "a/one.txt", std::string(3000, 'x'));
    testsupport::writeFile(tree / "b/one.txt", std::string(3000, 'x'));
    testsupport::writeFile(tree / "a/two.txt", std::string(3000, 'y'));
    testsupport::writeFile(tree / "c/two.txt", std::string(3000, 'y'));
    auto defaults = std::make_unique<platform::MemoryUserDefaults>();
    defaults->setNumber("SkipLessThen", 0);
    AppDelegate app(std::move(defaults));
    app.launch();
    app.mainViewObj()->checkAndReloadTableView({tree / "a", tree / "b", tree / "c"});
    app.nextButtonAction_toolbar();
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, int64_t(4), 20000);
    app.nextButtonAction_toolbar();
    auto* results = qobject_cast<review::resultView*>(app.resultViewObj());
    QVERIFY(results);
    QCOMPARE(app.resultList().observer(), static_cast<review::ResultObserver*>(results));

    // Selecting copies changes the window's toolbar.
    app.resultList().AutoSelectAction(false);
    QCOMPARE(app.typetoolbar, int64_t(6));
    app.resultList().deselectAll();
    QCOMPARE(app.typetoolbar, int64_t(5));

    // A new result starts unsearched: the field is emptied with the model's text.
    QTest::keyClicks(results->searchfieldDuplicate, "two");
    QTRY_COMPARE(QString::fromStdString(app.resultList().searchText), QString("two"));
    app.resultList().resetViewState();
    QCOMPARE(results->searchfieldDuplicate->text(), QString());
    QVERIFY(app.resultList().searchText.empty());
  }
};

TWINSWEEP_QTEST_MAIN(ResultsObserverTest)
#include "results_observer.moc"
