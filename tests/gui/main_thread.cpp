// Steps handed from a worker to the GUI thread, and what a worker is told
// when the owner closes while it waits.
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/MainThread.h"
#include "support/QtTestMain.h"

using platform::ui::MainThread;

class MainThreadTest : public QObject {
  Q_OBJECT

 private slots:
  void stepsRunOnTheGuiThreadInOrder() {
    QObject owner;
    auto* main = new MainThread(&owner);
    std::vector<int> order;
    std::atomic<int> answer{-1};
    std::thread worker([&] {
      main->post([&] { order.push_back(1); });
      const bool ran = main->call([&] {
        QCOMPARE(QThread::currentThread(), owner.thread());
        order.push_back(2);
      });
      answer = ran;
    });
    QTRY_COMPARE(answer.load(), 1);
    worker.join();
    QCOMPARE(order, (std::vector<int>{1, 2}));
    // From the GUI thread a call runs at once and a post waits for the loop.
    int n = 0;
    QVERIFY(main->call([&] { ++n; }));
    main->post([&] { n += 10; });
    QCOMPARE(n, 1);
    QTRY_COMPARE(n, 11);
  }

  // The GUI thread closes and joins without serving events: the waiting
  // worker is let go, and its steps run in order once it has ended, not
  // from the event loop while it may still run.
  void closingLetsTheWorkerGoAndKeepsItsSteps() {
    QObject owner;
    auto* main = new MainThread(&owner);
    std::vector<int> order;
    std::atomic<bool> waiting{false};
    bool first = true, second = true;
    std::thread worker([&] {
      waiting = true;
      first = main->call([&] { order.push_back(1); });
      second = main->call([&] { order.push_back(2); });
    });
    while (!waiting) std::this_thread::yield();
    main->close();
    worker.join();
    QVERIFY(!first);
    QVERIFY(!second);
    QCoreApplication::processEvents();
    QVERIFY(order.empty());
    main->runPending();
    QCOMPARE(order, (std::vector<int>{1, 2}));
  }
};

TWINSWEEP_QTEST_MAIN(MainThreadTest)
#include "main_thread.moc"
