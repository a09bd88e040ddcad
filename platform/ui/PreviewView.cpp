/*
 * Previews one path at a time as an image, text, folder listing or facts page. setPath stamps each
 * request with a new generation_ and runs load on a worker thread; show then fills a page,
 * provided the stamp is still current. load and the folder walk work on copies of their inputs and
 * touch no widget, while the pages are changed on the GUI thread. A folder starts a second
 * background walk for its total size, which is stopped through the flag in cancelTotal_.
 */
#include "platform/ui/PreviewView.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef TWINSWEEP_HAVE_QTPDF
#include <QPdfDocument>
#endif

#include "platform/FileFacts.h"
#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"
#include "platform/SizeFormat.h"

namespace platform::ui {

// One row of a folder listing. If the item cannot be examined, it keeps these defaults and is
// listed as a file of size 0.
struct FolderEntry {
  std::string name;
  bool folder = false;
  uint64_t size = 0;
};

// The result load carries from the worker to the GUI thread. The mode decides which fields are
// filled: image for Image and Pdf, text and encoding for Text, entries and entryCount for Folder,
// error for Error. facts is missing when the path could not be examined.
struct PreviewData {
  quint64 generation = 0;
  PreviewView::Mode mode = PreviewView::Mode::Empty;
  std::string path;
  std::optional<platform::FileFacts> facts;
  QImage image;
  QString text;
  QString encoding;
  bool truncated = false;
  std::vector<FolderEntry> entries;
  // Counts every entry read from the folder, so it can exceed entries.size(), which stops at
  // kFolderEntries; show uses the difference to say that the list is cut.
  size_t entryCount = 0;
  QString error;
  QString kind;
};

// Draws an image scaled to fit, centred, never enlarged past its own size.
class ImageCanvas : public QWidget {
 public:
  using QWidget::QWidget;
  void setImage(QImage image) {
    image_ = std::move(image);
    update();
  }
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = devicePixelRatioF();
    // Sizes here are in logical pixels, so one image pixel covers one device pixel unless the
    // image must shrink. With a ratio of 2, a 2000x1000 image is 1000x500; a 516x400 widget leaves
    // a box of 500x384 after 8 pixels of margin per side, so it is drawn as 500x250 at (8, 75).
    QSizeF natural = QSizeF(image_.size()) / dpr;
    QSizeF box = QSizeF(size()) - QSizeF(16, 16);
    if (natural.width() > box.width() || natural.height() > box.height()) natural.scale(box, Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - natural.width()) / 2, (height() - natural.height()) / 2), natural);
    p.drawImage(target, image_);
  }

 private:
  QImage image_;
};

namespace {

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Where a UTF-8 text was cut at a fixed length, the last sequence may be
// incomplete; that alone does not make it invalid.
bool utf8UpToCut(const QByteArray& bytes, bool truncated) {
  std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (platform::isValidUtf8(view)) return true;
  if (!truncated) return false;
  // A UTF-8 sequence has at most four bytes, so a cut can leave at most three bytes of an
  // unfinished one. Dropping one to three bytes therefore reaches the last whole character if the
  // rest is valid.
  for (int cut = 1; cut <= 3 && static_cast<size_t>(cut) < view.size(); ++cut)
    if (platform::isValidUtf8(view.substr(0, view.size() - cut))) return true;
  return false;
}

// Text in UTF-16 without a byte order mark has zero bytes in every other
// position; binary data has them anywhere.
std::optional<QStringConverter::Encoding> utf16WithoutBom(const QByteArray& bytes) {
  if (bytes.size() < 4) return std::nullopt;
  qsizetype evenZero = 0, oddZero = 0;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    evenZero += bytes[i] == '\0';
    oddZero += bytes[i + 1] == '\0';
  }
  const qsizetype pairs = bytes.size() / 2;
  // ASCII text such as "hi" in little-endian order is 68 00 69 00: two pairs, two zeros at odd
  // positions, none at even ones. Over nine tenths of the pairs must fit, so text mainly outside
  // Latin-1 is not recognized here. A single zero on the other side rules the encoding out.
  if (oddZero > pairs * 9 / 10 && evenZero == 0) return QStringConverter::Utf16LE;
  if (evenZero > pairs * 9 / 10 && oddZero == 0) return QStringConverter::Utf16BE;
  return std::nullopt;
}

// Decodes the start of a file when it looks like text; false for binary data.
bool decodeText(const QByteArray& bytes, bool truncated, QString& text, QString& encoding) {
  // The order matters: a byte order mark decides at once, and UTF-16 must be recognized before the
  // test for zero bytes, which would reject it as binary. ISO-8859-1 comes last because it can
  // decode any bytes and so proves nothing.
  if (auto bom = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*bom);
    text = decoder.decode(bytes);
    encoding = QString::fromLatin1(QStringConverter::nameForEncoding(*bom));
    return true;
  }
  if (auto wide = utf16WithoutBom(bytes)) {
    QStringDecoder decoder(*wide);
    text = decoder.decode(bytes);
    encoding = QString::fromLatin1(QStringConverter::nameForEncoding(*wide));
    return true;
  }
  if (bytes.contains('\0')) return false;
  if (utf8UpToCut(bytes, truncated)) {
    text = QString::fromUtf8(bytes);
    encoding = QStringLiteral("UTF-8");
    return true;
  }
  // Control characters other than the usual white space mean binary data.
  qsizetype controls = 0;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\n' && u != '\r' && u != '\t' && u != '\f') ++controls;
  }
  // Up to one control character per hundred bytes is accepted: 250 bytes may hold two, and fewer
  // than 100 bytes may hold none, as the division rounds down.
  if (controls > bytes.size() / 100) return false;
  text = QString::fromLatin1(bytes);
  encoding = QStringLiteral("ISO-8859-1");
  return true;
}

QImage decodeImage(const QString& file, int box, QString& error) {
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QSize natural = reader.size();
  // Asking the reader for the reduced size before read() lets it avoid building the full image
  // where the format supports that. With a box of 1000, 4000x3000 becomes 1000x750. The box is
  // square, so a rotation from the image's metadata still fits. An unknown size is read unscaled.
  if (natural.isValid() && (natural.width() > box || natural.height() > box))
    reader.setScaledSize(natural.scaled(box, box, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) error = reader.errorString();
  return image;
}

// Examines the path and returns one finished result; each failure becomes Error mode with a text
// instead of an exception. The checks go from folder to non-regular item, PDF, image and text, and
// what matches none of them is Generic. The box is the longest side wanted for a picture, in
// pixels.
PreviewData load(quint64 generation, std::string path, int box) {
  PreviewData d;
  d.generation = generation;
  d.path = path;
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  static QMimeDatabase db;
  // Cleared so that a failure which sets no errno is not reported with a leftover code from an
  // earlier call; it then reads as ENOENT.
  errno = 0;
  d.facts = platform::lstatFacts(path);
  if (!d.facts) {
    d.mode = PreviewView::Mode::Error;
    d.error = errnoText(errno ? errno : ENOENT);
    return d;
  }
  if (d.facts->isFolderLike()) {
    d.mode = PreviewView::Mode::Folder;
    DIR* dir = opendir(path.c_str());
    if (!dir) {
      d.mode = PreviewView::Mode::Error;
      d.error = errnoText(errno);
      return d;
    }
    while (dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      ++d.entryCount;
      // Keep the alphabetically first entries only: a huge folder stays cheap.
      FolderEntry entry{e->d_name, false, 0};
      // The entries are kept sorted by bytes, so back() is the largest name held. Once the list is
      // full, a name not below it cannot enter and is skipped before the cost of examining it,
      // though entryCount has already counted it.
      if (d.entries.size() >= static_cast<size_t>(PreviewView::kFolderEntries) && !(entry.name < d.entries.back().name))
        continue;
      if (auto f = platform::lstatFactsAt(dirfd(dir), e->d_name)) {
        entry.folder = f->isFolderLike();
        entry.size = f->allocatedSize;
      }
      auto at = std::lower_bound(d.entries.begin(), d.entries.end(), entry,
                                 [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
      d.entries.insert(at, std::move(entry));
      // The insertion may have made the list one too long; dropping the last entry removes the
      // largest name and keeps the order.
      if (d.entries.size() > static_cast<size_t>(PreviewView::kFolderEntries)) d.entries.pop_back();
    }
    closedir(dir);
    return d;
  }
  d.kind = db.mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment();
  if (d.facts->kind != platform::ItemKind::Regular) {
    // Links, pipes and devices are described, never opened: a pipe would block.
    d.mode = PreviewView::Mode::Generic;
    if (S_ISLNK(d.facts->mode)) {
      char target[4096];
      // readlink adds no terminating zero, so the text is built from the returned length. If the
      // link cannot be read, the description just leaves out the target.
      const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
      d.kind = QCoreApplication::translate("platform::ui::PreviewView", "Symbolic link");
      if (n >= 0) d.kind += QCoreApplication::translate("platform::ui::PreviewView", " to ") + QString::fromStdString(platform::displayText(std::string(target, n)));
    } else {
      d.kind = QCoreApplication::translate("platform::ui::PreviewView", "Special file");
    }
    return d;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    d.mode = PreviewView::Mode::Error;
    d.error = errnoText(errno);
    return d;
  }
  QByteArray head(static_cast<qsizetype>(PreviewView::kTextBytes), Qt::Uninitialized);
  qsizetype got = 0;
  // read may return fewer bytes than asked for, so it is repeated until the buffer is full or the
  // file ends. An interrupted call is tried again.
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, static_cast<size_t>(head.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      d.mode = PreviewView::Mode::Error;
      d.error = errnoText(err);
      return d;
    }
    if (n == 0) break;
    got += n;
  }
  ::close(fd);
  head.truncate(got);
  d.truncated = static_cast<uint64_t>(got) < d.facts->dataSize;

  // Judged by name and content together, unlike the description above, which goes by the extension
  // alone.
  const QMimeType mime = db.mimeTypeForFileNameAndData(file, head);
#ifdef TWINSWEEP_HAVE_QTPDF
  if (mime.inherits(QStringLiteral("application/pdf"))) {
    QPdfDocument pdf(nullptr);
    // A PDF that cannot be loaded, has no pages or renders to nothing does not end in Error here;
    // it goes on to the checks below.
    if (pdf.load(file) == QPdfDocument::Error::None && pdf.pageCount() > 0) {
      const QSizeF points = pdf.pagePointSize(0);
      const QSize pixels = points.scaled(box, box, Qt::KeepAspectRatio).toSize();
      d.image = pdf.render(0, pixels);
      if (!d.image.isNull()) {
        d.mode = PreviewView::Mode::Pdf;
        return d;
      }
    }
  }
#endif
  // The second test catches pictures that Qt can read but whose type is not named image/. If such
  // a file fails to decode it may still be shown as text, whereas a declared image that fails is
  // an error.
  if (mime.name().startsWith(QLatin1String("image/")) || QImageReader::imageFormat(file).size()) {
    QString error;
    d.image = decodeImage(file, box, error);
    if (!d.image.isNull()) {
      d.mode = PreviewView::Mode::Image;
      return d;
    }
    if (mime.name().startsWith(QLatin1String("image/"))) {
      d.mode = PreviewView::Mode::Error;
      d.error = error.isEmpty() ? QCoreApplication::translate("platform::ui::PreviewView", "The image cannot be decoded.") : error;
      return d;
    }
  }
  // application/octet-stream is the type of files nothing else recognized, so it is let through
  // and decodeText settles whether the bytes are text. An empty file skips this and becomes
  // Generic.
  const bool textual = mime.inherits(QStringLiteral("text/plain")) || mime.name() == QLatin1String("application/octet-stream") ||
                       mime.name().startsWith(QLatin1String("text/"));
  if (got > 0 && textual && decodeText(head, d.truncated, d.text, d.encoding)) {
    d.mode = PreviewView::Mode::Text;
    return d;
  }
  d.mode = PreviewView::Mode::Generic;
  return d;
}

QString dateText(double seconds) {
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0)), QLocale::LongFormat);
}

}  // namespace

// Builds one page per kind of content and switches between them by pointer, so their order in the
// stack does not matter. Pdf shares the image page, and Error shares the info page.
PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 120);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  emptyPage_ = new QLabel(this);
  emptyPage_->setAlignment(Qt::AlignCenter);
  emptyPage_->setForegroundRole(QPalette::PlaceholderText);
  pages_->addWidget(emptyPage_);

  imagePage_ = new ImageCanvas(this);
  pages_->addWidget(imagePage_);

  textPage_ = new QWidget(this);
  auto* textLayout = new QVBoxLayout(textPage_);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textLayout->setSpacing(2);
  textView_ = new QPlainTextEdit(textPage_);
  textView_->setReadOnly(true);
  textView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
  textFooter_ = new QLabel(textPage_);
  textFooter_->setForegroundRole(QPalette::PlaceholderText);
  textLayout->addWidget(textView_);
  textLayout->addWidget(textFooter_);
  pages_->addWidget(textPage_);

  folderPage_ = new QWidget(this);
  auto* folderLayout = new QVBoxLayout(folderPage_);
  folderLayout->setContentsMargins(0, 0, 0, 0);
  folderHeader_ = new QLabel(folderPage_);
  // A label guesses the format by default, so a file name containing markup such as "<b>" would be
  // rendered instead of shown literally. The info labels are set to plain text for the same
  // reason.
  folderHeader_->setTextFormat(Qt::PlainText);
  folderList_ = new QTreeWidget(folderPage_);
  folderList_->setColumnCount(2);
  folderList_->setHeaderLabels({tr("Name"), tr("Size")});
  folderList_->setRootIsDecorated(false);
  folderList_->setIconSize(QSize(16, 16));
  folderList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  folderList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // Otherwise the size column, being the last, would stretch as well instead of staying as wide as
  // its contents.
  folderList_->header()->setStretchLastSection(false);
  folderList_->setSelectionMode(QAbstractItemView::NoSelection);
  folderList_->setFocusPolicy(Qt::NoFocus);
  folderLayout->addWidget(folderHeader_);
  folderLayout->addWidget(folderList_);
  pages_->addWidget(folderPage_);

  infoPage_ = new QWidget(this);
  auto* infoLayout = new QVBoxLayout(infoPage_);
  infoLayout->addStretch(1);
  infoIcon_ = new QLabel(infoPage_);
  infoIcon_->setAlignment(Qt::AlignCenter);
  infoName_ = new QLabel(infoPage_);
  infoName_->setAlignment(Qt::AlignCenter);
  infoName_->setWordWrap(true);
  infoName_->setTextFormat(Qt::PlainText);
  QFont bold = infoName_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  infoName_->setFont(bold);
  infoFacts_ = new QLabel(infoPage_);
  infoFacts_->setAlignment(Qt::AlignCenter);
  infoFacts_->setWordWrap(true);
  infoFacts_->setTextFormat(Qt::PlainText);
  infoFacts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  infoLayout->addWidget(infoIcon_);
  infoLayout->addWidget(infoName_);
  infoLayout->addWidget(infoFacts_);
  infoLayout->addStretch(2);
  pages_->addWidget(infoPage_);

  pages_->setCurrentWidget(emptyPage_);
}

// Tells the folder walk to stop but does not wait for it; the flag is shared, so it outlives the
// view. The latest load is disconnected first, so its result cannot reach show, and is then waited
// for.
PreviewView::~PreviewView() {
  if (cancelTotal_) cancelTotal_->store(true);
  if (watcher_) {
    watcher_->disconnect(this);
    watcher_->waitForFinished();
  }
}

void PreviewView::setPath(const std::string& path) {
  // Setting the shown path again does nothing, even if the file has changed or its load failed;
  // set an empty path in between to force a reload.
  if (path == path_ && mode_ != Mode::Empty) return;
  path_ = path;
  // This makes the results of earlier loads and folder walks stale. It also happens for an empty
  // path, so a load still running cannot bring its page back after the view was cleared.
  ++generation_;
  if (cancelTotal_) cancelTotal_->store(true);
  cancelTotal_.reset();
  if (path.empty()) {
    mode_ = Mode::Empty;
    emptyPage_->clear();
    pages_->setCurrentWidget(emptyPage_);
    return;
  }
  mode_ = Mode::Loading;
  // Keep the old page up for a moment rather than flashing an empty one; a
  // slow load says so.
  const quint64 generation = generation_;
  // The longer side in device pixels, kept between 512 and 2048: a 300x400 view at ratio 2 asks
  // for 800, and a 1500 pixel side at ratio 2 gives 2048 instead of 3000. Resizing the view later
  // does not load the image again.
  const int box = std::clamp(static_cast<int>(std::max(width(), height()) * devicePixelRatioF()), 512, 2048);
  auto* watcher = new QFutureWatcher<PreviewData>(this);
  connect(watcher, &QFutureWatcher<PreviewData>::finished, this, [this, watcher] {
    const PreviewData data = watcher->result();
    // An older load may finish after a newer one has started; it must not clear the pointer to the
    // newer watcher, which the destructor waits for.
    if (watcher_ == watcher) watcher_ = nullptr;
    watcher->deleteLater();
    if (data.generation == generation_) show(data);
  });
  watcher_ = watcher;
  watcher->setFuture(QtConcurrent::run(load, generation, path, box));
}

void PreviewView::show(const PreviewData& d) {
  mode_ = d.mode;
  encoding_ = d.encoding;
  const QString name = displayPath(platform::lastPathComponent(d.path));
  switch (d.mode) {
    case Mode::Image:
    case Mode::Pdf:
      imagePage_->setImage(d.image);
      imagePage_->setToolTip(name);
      pages_->setCurrentWidget(imagePage_);
      break;
    case Mode::Text:
      textView_->setPlainText(d.text);
      textFooter_->setText(d.truncated ? tr("%1 · first 64 KB shown").arg(d.encoding) : d.encoding);
      pages_->setCurrentWidget(textPage_);
      break;
    case Mode::Folder: {
      folderList_->clear();
      QList<QTreeWidgetItem*> items;
      for (const FolderEntry& e : d.entries) {
        auto* item = new QTreeWidgetItem({displayPath(e.name), e.folder ? QString() : QString::fromStdString(platform::convertNumberToString(static_cast<int64_t>(e.size)))});
        // iconFor examines the item once more, here on the GUI thread, so the cap on listed
        // entries also bounds this work.
        item->setIcon(0, iconFor(platform::joinPath(d.path, e.name)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
      }
      folderList_->addTopLevelItems(items);
      QString count = d.entryCount == 1 ? tr("1 item") : tr("%1 items").arg(d.entryCount);
      if (d.entryCount > d.entries.size()) count += tr(" (first %1 shown)").arg(d.entries.size());
      // Kept apart from the header text so that the finished total can replace the "Calculating
      // size…" part without counting the entries again.
      folderSummary_ = name + QStringLiteral(" — ") + count;
      folderHeader_->setText(folderSummary_ + QStringLiteral(" · ") + tr("Calculating size…"));
      pages_->setCurrentWidget(folderPage_);
      startFolderTotal(d.path);
      break;
    }
    case Mode::Generic: {
      infoIcon_->setPixmap(getLocalIconFor(d.path, 128));
      infoName_->setText(name);
      QStringList lines;
      if (!d.kind.isEmpty()) lines << d.kind;
      if (d.facts) {
        // The measure of the copy rows beside it: the space on disk.
        lines << QString::fromStdString(platform::convertNumberToString(static_cast<int64_t>(d.facts->allocatedSize)));
        if (d.facts->creationSeconds) lines << tr("Created: %1").arg(dateText(*d.facts->creationSeconds));
        lines << tr("Modified: %1").arg(dateText(static_cast<double>(d.facts->modifiedNanos) / 1e9));
      }
      infoFacts_->setText(lines.join(QLatin1Char('\n')));
      pages_->setCurrentWidget(infoPage_);
      break;
    }
    case Mode::Error:
      infoIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64));
      infoName_->setText(tr("“%1” cannot be previewed").arg(name));
      infoFacts_->setText(d.error);
      pages_->setCurrentWidget(infoPage_);
      break;
    // load returns neither of these modes; the cases keep the switch complete.
    case Mode::Empty:
    case Mode::Loading:
      pages_->setCurrentWidget(emptyPage_);
      break;
  }
  // Sent after the page is in place. For a folder the total is still being calculated then, and
  // clearing the view with an empty path sends nothing.
  emit previewReady();
}

// Adds up the space on disk of what lies below the folder and puts it in the header. Each walk has
// a flag of its own, held by both the view and the worker, so stopping an old walk cannot stop a
// new one.
void PreviewView::startFolderTotal(const std::string& folder) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  cancelTotal_ = cancel;
  const quint64 generation = generation_;
  auto* watcher = new QFutureWatcher<QString>(this);
  connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, generation] {
    const QString total = watcher->result();
    watcher->deleteLater();
    if (generation == generation_ && mode_ == Mode::Folder) folderHeader_->setText(folderSummary_ + QStringLiteral(" · ") + total);
  });
  // A bounded walk: the root folder or a whole disk must not keep a worker
  // busy for minutes.
  watcher->setFuture(QtConcurrent::run([folder, cancel]() -> QString {
    constexpr uint64_t kMaxItems = 200000;
    uint64_t bytes = 0, items = 0;
    bool complete = true;
    // Folders still to be read wait on this list instead of in nested calls, so a deep tree needs
    // no deep stack and each folder is closed before the next is opened.
    std::vector<std::string> pending{folder};
    while (!pending.empty() && !cancel->load()) {
      const std::string dirPath = std::move(pending.back());
      pending.pop_back();
      DIR* dir = opendir(dirPath.c_str());
      if (!dir) {
        complete = false;
        continue;
      }
      while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // The item past the limit, number 200001, ends the walk and is not added. Because complete
        // is then false, the sum is shown as "more than".
        if (++items > kMaxItems || cancel->load()) {
          complete = false;
          break;
        }
        auto f = platform::lstatFactsAt(dirfd(dir), e->d_name);
        if (!f) continue;
        bytes += f->allocatedSize;
        if (f->isFolderLike()) pending.push_back(platform::joinPath(dirPath, e->d_name));
      }
      closedir(dir);
      if (items > kMaxItems) break;
    }
    const QString size = QString::fromStdString(platform::convertNumberToString(static_cast<int64_t>(bytes)));
    // A sum is given as exact only if each folder opened and none is left waiting. An item that
    // could not be examined is left out without changing this.
    return complete && pending.empty() ? size : QObject::tr("more than %1").arg(size);
  }));
}

// Runs the same load on the calling thread and waits for it, without a view. The generation is
// irrelevant here, and the text is empty unless the mode is Error.
std::pair<PreviewView::Mode, QString> PreviewView::probe(const std::string& path) {
  const PreviewData d = load(0, path, 512);
  return {d.mode, d.error};
}

// Reads back what the current page displays; image, PDF, empty and loading states have no text.
// For a folder the answer changes once the total arrives.
QString PreviewView::summaryText() const {
  switch (mode_) {
    case Mode::Text: return textView_->toPlainText();
    case Mode::Folder: return folderHeader_->text();
    case Mode::Generic:
    case Mode::Error: return infoName_->text() + QLatin1Char('\n') + infoFacts_->text();
    default: return {};
  }
}

// The canvas keeps its last image when another page is shown, so a non-null image does not mean
// that a picture is on view.
QImage PreviewView::shownImage() const { return imagePage_->image(); }

}  // namespace platform::ui
