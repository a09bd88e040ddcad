#pragma once
// The preview of one item: images (decoded off the GUI thread, EXIF
// orientation applied), the start of text files, folder contents, PDF first
// pages where Qt's PDF module exists, and a large icon with the facts for
// everything else. An item that cannot be read says why.
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;

namespace platform::ui {

struct PreviewData;
class ImageCanvas;

class PreviewView : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Empty, Loading, Image, Text, Folder, Pdf, Generic, Error };

  explicit PreviewView(QWidget* parent = nullptr);
  ~PreviewView() override;

  // An empty path clears the preview. Setting the shown path again does nothing.
  void setPath(const std::string& path);
  const std::string& path() const { return path_; }
  Mode mode() const { return mode_; }
  // What the current page shows, for tests and accessibility.
  QString summaryText() const;
  QString textEncoding() const { return encoding_; }
  QImage shownImage() const;

  // What the preview would show for the item, and why not when it is an
  // error; made on the calling thread.
  static std::pair<Mode, QString> probe(const std::string& path);

  // How many bytes of a text file are shown, and folder entries listed.
  static constexpr qint64 kTextBytes = 64 * 1024;
  static constexpr int kFolderEntries = 200;

 signals:
  void previewReady();  // a request finished (also for errors)

 private:
  void show(const PreviewData& data);
  void startFolderTotal(const std::string& folder);

  std::string path_;
  Mode mode_ = Mode::Empty;
  QString encoding_;
  quint64 generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancelTotal_;
  QFutureWatcher<PreviewData>* watcher_ = nullptr;

  QStackedWidget* pages_ = nullptr;
  QLabel* emptyPage_ = nullptr;
  ImageCanvas* imagePage_ = nullptr;
  QWidget* textPage_ = nullptr;
  QPlainTextEdit* textView_ = nullptr;
  QLabel* textFooter_ = nullptr;
  QWidget* folderPage_ = nullptr;
  QLabel* folderHeader_ = nullptr;
  QTreeWidget* folderList_ = nullptr;
  QWidget* infoPage_ = nullptr;
  QLabel* infoIcon_ = nullptr;
  QLabel* infoName_ = nullptr;
  QLabel* infoFacts_ = nullptr;
  QString folderSummary_;
};

}  // namespace platform::ui
