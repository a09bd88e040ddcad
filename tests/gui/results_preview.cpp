// The preview pane: each kind of item, decoded off the GUI thread.
#include <QFutureWatcher>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <sys/stat.h>

#include "platform/ui/PreviewView.h"
#include "review/SizeFormat.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using platform::ui::PreviewView;
using Mode = platform::ui::PreviewView::Mode;

// Writes small photos, texts, folders and damaged files to disk, points a PreviewView at them and
// checks the mode, text or image it ends up with. Loading is asynchronous, so nearly every test
// goes through waitFor before it looks at the view; the permission test calls the static probe
// instead. One temporary directory serves all the tests, so each uses file names of its own.
class ResultsPreviewTest : public QObject {
  Q_OBJECT
  testsupport::TempDir dir_;

  // Returns false if the view is still Loading after ten seconds. The wait relies on setPath
  // having entered Loading by the time it returns: a reused view still in its earlier mode would
  // end it at once.
  static bool waitFor(PreviewView& view, const std::string& path) {
    view.setPath(path);
    return QTest::qWaitFor([&] { return view.mode() != Mode::Loading; }, 10000);
  }

 private slots:
  void photoIsTurnedByItsOrientation() {
    QImage wide(80, 40, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const std::string path = dir_ / "turned.jpg";
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    // The JPEG keeps its 80x40 pixels and only records the turn as metadata, so a view that
    // ignored it would show 80x40 instead of 40x80.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(wide));
    PreviewView view;
    view.resize(400, 300);
    QVERIFY(waitFor(view, path));
    QCOMPARE(view.mode(), Mode::Image);
    QCOMPARE(view.shownImage().size(), QSize(40, 80));
  }

  void textIsDecodedByItsEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("na\xc3\xafve\n") << "UTF-8" << QString::fromUtf8("naïve\n");
    QTest::newRow("latin-1") << QByteArray("caf\xe9\n") << "ISO-8859-1" << QString::fromUtf8("café\n");
    // The explicit length is needed because the text holds zero bytes: two for the mark and two
    // for each letter make 6. Without it the array would end after the "h".
    QTest::newRow("utf-16 with mark") << QByteArray("\xff\xfeh\0i\0", 6) << "UTF-16LE" << "hi";
    QTest::newRow("utf-16 without mark") << QByteArray("h\0e\0l\0l\0o\0", 10) << "UTF-16LE" << "hello";
  }
  void textIsDecodedByItsEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    // The row's tag becomes the file name, so tags must be unique and free of slashes.
    const std::string path = dir_ / (std::string(QTest::currentDataTag()) + ".txt");
    testsupport::writeFile(path, bytes.toStdString());
    PreviewView view;
    QVERIFY(waitFor(view, path));
    QCOMPARE(view.mode(), Mode::Text);
    QCOMPARE(view.textEncoding(), encoding);
    QCOMPARE(view.summaryText(), text);
  }

  void longTextShowsItsStartOnly() {
    // A multi-byte character straddles the cut: still UTF-8.
    std::string body(PreviewView::kTextBytes - 1, 'x');
    // The first byte of the two-byte character is the last one within kTextBytes and the second
    // falls just past it, so the part read ends in an incomplete sequence.
    body += "\xc3\xa9 and much more after the cut";
    const std::string path = dir_ / "long.log";
    testsupport::writeFile(path, body);
    PreviewView view;
    QVERIFY(waitFor(view, path));
    QCOMPARE(view.mode(), Mode::Text);
    QCOMPARE(view.textEncoding(), QString("UTF-8"));
    QVERIFY(!view.summaryText().contains("after the cut"));
  }

  void folderListsItsEntriesAndSize() {
    // The folder directly holds one.txt, two.txt and sub, which gives the 3 items expected below.
    for (const char* n : {"one.txt", "two.txt", "sub/three.txt"}) testsupport::writeFile(dir_ / (std::string("folder/") + n), "abc");
    PreviewView view;
    QVERIFY(waitFor(view, dir_ / "folder"));
    QCOMPARE(view.mode(), Mode::Folder);
    QVERIFY2(view.summaryText().startsWith("folder — 3 items"), qPrintable(view.summaryText()));
    // The mode leaves Loading before the size is known, so the size needs a wait of its own.
    QTRY_VERIFY(!view.summaryText().contains(QString::fromUtf8("Calculating")));
    QVERIFY2(view.summaryText().contains("KB"), qPrintable(view.summaryText()));
  }

  void otherItemsAndUnreadableOnes() {
    const std::string binary = dir_ / "blob.bin";
    // Four control bytes and seven characters make 11; without the length the leading zero would
    // give an empty string.
    testsupport::writeFile(binary, std::string("\x00\x01\x02\x03 binary", 11));
    PreviewView view;
    QVERIFY(waitFor(view, binary));
    QCOMPARE(view.mode(), Mode::Generic);
    QVERIFY(view.summaryText().startsWith("blob.bin\n"));
    // The figure of the copy rows: the space on disk, not the 11 bytes of data.
    struct stat st {};
    QCOMPARE(::lstat(binary.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes, so 8 blocks would be 4096 bytes.
    const QString onDisk = QString::fromStdString(review::convertNumberToString(st.st_blocks * 512));
    QVERIFY2(view.summaryText().contains(onDisk), qPrintable(view.summaryText()));
    QVERIFY(waitFor(view, dir_ / "gone.txt"));
    QCOMPARE(view.mode(), Mode::Error);
    QVERIFY2(view.summaryText().contains("No such file or directory"), qPrintable(view.summaryText()));
    // A corrupt photo says it cannot be decoded.
    testsupport::writeFile(dir_ / "broken.png", "\x89PNG\r\n\x1a\n garbage");
    QVERIFY(waitFor(view, dir_ / "broken.png"));
    QCOMPARE(view.mode(), Mode::Error);
  }

  void unreadableItemsSayWhy() {
    testsupport::writeFile(dir_ / "locked.txt", "secret");
    testsupport::makeDirs(dir_ / "locked-folder");
    ::chmod((dir_ / "locked.txt").c_str(), 0);
    ::chmod((dir_ / "locked-folder").c_str(), 0);
    const std::string file = dir_ / "locked.txt", folder = dir_ / "locked-folder";
    // Root reads everything; the check runs without that power.
    const int status = testsupport::runWithoutFileCapabilities([&] {
      for (const std::string& p : {file, folder}) {
        // Failures are reported through the return value, since QVERIFY's bare return does not fit
        // a callback that returns int.
        const auto [mode, why] = PreviewView::probe(p);
        if (mode != Mode::Error || !why.contains("Permission denied")) return 1;
      }
      return 0;
    });
    QCOMPARE(status, 0);
  }

  void aNewPathWinsOverASlowerOldOne() {
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    const std::string photo = dir_ / "big.png";
    QVERIFY(big.save(QString::fromStdString(photo)));
    testsupport::writeFile(dir_ / "quick.txt", "quick");
    PreviewView view;
    view.setPath(photo);
    QVERIFY(waitFor(view, dir_ / "quick.txt"));
    // Until the big photo's load has ended and been handled too.
    QTRY_VERIFY_WITH_TIMEOUT(view.findChildren<QFutureWatcherBase*>().isEmpty(), 10000);
    // Checked only after both loads are over, as a late photo result could otherwise replace the
    // text unnoticed.
    QCOMPARE(view.mode(), Mode::Text);
    QCOMPARE(view.summaryText(), QString("quick"));
  }
};

TWINSWEEP_QTEST_MAIN(ResultsPreviewTest)
#include "results_preview.moc"
