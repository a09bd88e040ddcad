/*
 * Builds the preferences dialog and carries the choices made in it into the user defaults and, for
 * scan options, into the snapshot held by settings_. The constructor fills both tabs from the
 * current snapshot, then signals lead to handlers that write the stores and call synchronize.
 * Ignored folders take a longer path: ignoreFolderList_ is the master copy, the list widget is
 * rebuilt from it, and drops and panel choices wait for a single-shot timer before they are shown
 * and saved. The destructor finishes whatever a timer still holds, so the settings and defaults
 * passed in must outlive the window.
 */
#include "app/preferences/PreferenceWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/preferences/AppLinks.h"
#include "app/preferences/TokenField.h"
#include "platform/ContentCache.h"
#include "platform/FileFacts.h"
#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"
#include "resources/Images.h"
#include "review/DateText.h"
#include "review/KeepRules.h"
#include "review/SizeFormat.h"

namespace preferences {

namespace {

// Folder paths are kept and compared as encoded file name bytes, not as QString, so each path
// coming from Qt passes through here first.
std::string bytesOf(const QString& localPath) { return QFile::encodeName(localPath).toStdString(); }

// Gives the local paths of a drag in their order. Remote URLs are skipped, and a drag without
// URLs, or a null mime, gives an empty list.
std::vector<std::string> droppedPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.push_back(bytesOf(url.toLocalFile()));
  return paths;
}

// Dims the folders that are listed already, so the panel cannot choose them.
class ListedFolderFilter : public QSortFilterProxyModel {
 public:
  // Takes a copy of the list, so folders added after the panel opens are not dimmed in it.
  ListedFolderFilter(const std::vector<std::string>& listed, QObject* parent)
      : QSortFilterProxyModel(parent), listed_(listed) {}
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    // The view asks with a proxy index while filePath() needs one of the file system model, hence
    // mapToSource. The match is byte for byte on the whole path, so subfolders of a listed folder
    // stay selectable.
    if (fs && isListed(bytesOf(fs->filePath(mapToSource(index))))) f &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return f;
  }
  bool isListed(const std::string& path) const {
    return std::find(listed_.begin(), listed_.end(), path) != listed_.end();
  }

 private:
  std::vector<std::string> listed_;
};

}  // namespace

// The owner is both the widget's first parent and the window that key presses and drops are handed
// to. The widget changes no rows by itself; PreferenceWindow edits its vector and rebuilds the
// rows.
IgnoredFolderList::IgnoredFolderList(PreferenceWindow* owner) : QListWidget(owner), owner_(owner) {
  setProperty("tag", 50);
  setAcceptDrops(true);
  setDragEnabled(false);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DropOnly);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAlternatingRowColors(true);
  setTextElideMode(Qt::ElideMiddle);
  setIconSize(QSize(18, 18));
  setUniformItemSizes(true);
}

void IgnoredFolderList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) owner_->DeleteRowfromTable();
  QListWidget::keyPressEvent(event);
}

QStringList IgnoredFolderList::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

// A drag is taken only when it carries at least one folder to add.
static void answerDrag(QDragMoveEvent* event) {
  // Serves both enter and move events, since QDragEnterEvent derives from QDragMoveEvent. The
  // folder test reads the file system again on each move. A mixed drag of one file and one folder
  // is accepted; acceptDrop sorts out the file later.
  const auto paths = droppedPaths(event->mimeData());
  if (std::any_of(paths.begin(), paths.end(), PreferenceWindow::isPlainFolder)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void IgnoredFolderList::dragEnterEvent(QDragEnterEvent* event) { answerDrag(event); }

void IgnoredFolderList::dragMoveEvent(QDragMoveEvent* event) { answerDrag(event); }

void IgnoredFolderList::dropEvent(QDropEvent* event) {
  owner_->acceptDrop(droppedPaths(event->mimeData()));
  // Reporting a copy tells the drag source that its folders were not moved, so it has no reason to
  // remove them.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

PreferenceWindow::PreferenceWindow(engine::ScanSettings& settings, platform::UserDefaults& defaults, QWidget* parent)
    : QDialog(parent), settings_(settings), defaults_(defaults) {
  setWindowTitle(tr("Preferences"));
  setObjectName(QStringLiteral("PreferenceWindow"));
  // Both timers are single-shot, and calling start() on a running one begins its delay again.
  // Several choices in quick succession therefore end in one reload and one save.
  addTimer_ = new QTimer(this);
  addTimer_->setSingleShot(true);
  addTimer_->setInterval(500);
  connect(addTimer_, &QTimer::timeout, this, &PreferenceWindow::add);
  dropTimer_ = new QTimer(this);
  dropTimer_->setSingleShot(true);
  dropTimer_->setInterval(100);
  connect(dropTimer_, &QTimer::timeout, this, [this] { addDragFile(dropIndex_); });
  tabs = new QTabWidget(this);
  tabs->setDocumentMode(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(tabs);
  buildSettingsTab();
  buildAboutTab();
  tabs->addTab(FirstTab, tr("Settings"));
  tabs->addTab(SecondTab, tr("About"));
  setFixedSize(kSettingsSize);
  recordPosition();
  // Connected only after both tabs are added and the size is set, because adding the first tab
  // already emits currentChanged and would run tabDidSelect on a half-built window.
  connect(tabs, &QTabWidget::currentChanged, this, &PreferenceWindow::tabDidSelect);
  // No default button: Enter in the extension field adds its token only.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  loading_ = false;
}

PreferenceWindow::~PreferenceWindow() {
  // A window replaced within the delays still saves what the user added.
  if (dropTimer_->isActive()) addDragFile(dropIndex_);
  // Saves folders chosen in the panel that are in ignoreFolderList_ but not yet stored. The child
  // widgets and timers still exist here, as QObject deletes children only after this body has run.
  if (addTimer_->isActive()) add();
}

// While this is true the stored list may lag behind: panel choices are already in
// ignoreFolderList_ but unsaved, and dropped folders are still only in DragedFileList.
bool PreferenceWindow::folderAddPending() const { return dropTimer_->isActive() || addTimer_->isActive(); }

void PreferenceWindow::buildSettingsTab() {
  // One snapshot fills the scan options, so they all come from the same state.
  const auto snap = settings_.current();
  FirstTab = new QWidget;
  auto* v = new QVBoxLayout(FirstTab);
  v->setContentsMargins(14, 14, 14, 12);
  v->setSpacing(8);

  auto heading = [&](const QString& text) {
    auto* label = new QLabel(text, FirstTab);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    v->addWidget(label);
    return label;
  };

  heading(tr("Scan"));
  checkSubdirectory = new QCheckBox(tr("Include subfolders"), FirstTab);
  checkHiddenFiles = new QCheckBox(tr("Include hidden files"), FirstTab);
  checkPackge = new QCheckBox(tr("Compare packages as a whole"), FirstTab);
  checkSubdirectory->setChecked(snap->checkSubDir == "y");
  checkHiddenFiles->setChecked(snap->checkHdn == "y");
  checkPackge->setChecked(snap->checkPKG == "y");
  for (QCheckBox* box : {checkSubdirectory, checkHiddenFiles, checkPackge}) {
    v->addWidget(box);
    // clicked is emitted for user clicks but not for setChecked(), so filling in the boxes from
    // code writes nothing back.
    connect(box, &QCheckBox::clicked, this, [this, box] { checkbtnAction(box); });
  }

  v->addSpacing(6);
  heading(tr("Smallest file size"));
  auto* sliderRow = new QHBoxLayout;
  sizeSlider = new QSlider(Qt::Horizontal, FirstTab);
  // QSlider holds integers, so a position from 0 to 100 is stored times 1000. The range is 0 to
  // 100000, a page step moves 5 positions and a single step a quarter of one. A stored
  // SkipLessThen of 12.5 sets the slider to 12500.
  sizeSlider->setRange(0, kSliderMaximum * kSliderScale);
  sizeSlider->setPageStep(5 * kSliderScale);
  sizeSlider->setSingleStep(kSliderScale / 4);
  sizeSlider->setValue(static_cast<int>(std::lround(snap->SkipLessThen * kSliderScale)));
  textSlider = new QLabel(FirstTab);
  textSlider->setMinimumWidth(70);
  textSlider->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sliderRow->addWidget(sizeSlider, 1);
  sliderRow->addWidget(textSlider);
  v->addLayout(sliderRow);
  showSliderText(snap->SkipLessThen);
  connect(sizeSlider, &QSlider::valueChanged, this, [this] {
    if (!loading_) sliderChangeAction();
  });
  auto* sliderHelp = new QLabel(tr("Files smaller than this are not compared."), FirstTab);
  sliderHelp->setForegroundRole(QPalette::PlaceholderText);
  v->addWidget(sliderHelp);

  v->addSpacing(6);
  heading(tr("Ignored file extensions"));
  tokenView = new TokenField(FirstTab);
  QStringList tokens;
  for (const std::string& ext : snap->ignoreFileTypeList) tokens << QString::fromStdString(platform::displayText(ext));
  tokenView->setText(tokens.join(TokenField::kSeparator));
  tokenView->setFixedHeight(178);
  v->addWidget(tokenView);
  connect(tokenView, &TokenField::tokensChanged, this, &PreferenceWindow::setobj);
  connect(tokenView, &TokenField::editingFinished, this, &PreferenceWindow::setobj);

  v->addSpacing(6);
  heading(tr("Ignored folders"));
  // From here on the window edits its own copy of the folders; saveFolders pushes the whole copy
  // back.
  ignoreFolderList_ = snap->ignoreFolderList;
  ignoreScrollview = new IgnoredFolderList(this);
  // The constructor argument had to be the window, because it also becomes owner_. The widget is
  // moved under the tab page afterwards, which leaves owner_ unchanged.
  ignoreScrollview->setParent(FirstTab);
  ignoreScrollview->setFixedHeight(135);
  v->addWidget(ignoreScrollview);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  addFolderButton = new QPushButton(QStringLiteral("+"), FirstTab);
  removeFolderButton = new QPushButton(QStringLiteral("−"), FirstTab);
  addFolderButton->setToolTip(tr("Add a folder to ignore"));
  removeFolderButton->setToolTip(tr("Stop ignoring the selected folders"));
  addFolderButton->setAccessibleName(tr("Add folder"));
  removeFolderButton->setAccessibleName(tr("Remove folder"));
  for (QPushButton* b : {addFolderButton, removeFolderButton}) b->setFixedSize(28, 24);
  auto* dropHint = new QLabel(tr("Drop folders on the list to add them."), FirstTab);
  dropHint->setForegroundRole(QPalette::PlaceholderText);
  buttons->addWidget(addFolderButton);
  buttons->addWidget(removeFolderButton);
  buttons->addSpacing(8);
  buttons->addWidget(dropHint, 1);
  v->addLayout(buttons);
  // The heading lambda holds references to locals of this function, so buildStorageSection may
  // call it but must not keep it, for example in a connection.
  buildStorageSection(v, heading);
  v->addStretch(1);
  connect(addFolderButton, &QPushButton::clicked, this, &PreferenceWindow::Add_Folder);
  connect(removeFolderButton, &QPushButton::clicked, this, &PreferenceWindow::Remove_Folder);
  connect(ignoreScrollview, &QListWidget::itemSelectionChanged, this,
          [this] { removeFolderButton->setEnabled(!ignoreScrollview->selectedItems().isEmpty()); });
  // Comes after the buttons are made, since reloadFolders also sets the state of
  // removeFolderButton.
  reloadFolders();
}

void PreferenceWindow::buildStorageSection(QVBoxLayout* v, const std::function<QLabel*(const QString&)>& heading) {
  v->addSpacing(6);
  heading(tr("Keep Newest and Keep Oldest go by"));
  keepByCreated = new QRadioButton(tr("Creation date"), FirstTab);
  keepByModified = new QRadioButton(tr("Modification date"), FirstTab);
  keepByCreated->setToolTip(tr("Copies without a creation date are ordered by modification date"));
  auto* dates = new QButtonGroup(FirstTab);
  dates->addButton(keepByCreated);
  dates->addButton(keepByModified);
  (review::storedKeepBy(defaults_) == engine::DateBasis::Modified ? keepByModified : keepByCreated)->setChecked(true);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(keepByCreated);
  dateRow->addWidget(keepByModified);
  dateRow->addStretch(1);
  v->addLayout(dateRow);
  // The new word is stored before the signal goes out, so a receiver that reads the defaults again
  // finds the new date basis. This choice is not part of the scan snapshot and goes to the
  // defaults alone.
  connect(dates, &QButtonGroup::buttonClicked, this, [this] {
    const auto basis = keepByModified->isChecked() ? engine::DateBasis::Modified : engine::DateBasis::Created;
    defaults_.setText(review::kKeepByDateKey, review::dateBasisWord(basis));
    defaults_.synchronize();
    emit keepByDateChanged();
  });

  v->addSpacing(6);
  heading(tr("Content cache"));
  checkContentCache = new QCheckBox(tr("Keep a cache of file hashes to speed up later scans"), FirstTab);
  checkContentCache->setChecked(settings_.current()->useContentCache);
  v->addWidget(checkContentCache);
  connect(checkContentCache, &QCheckBox::clicked, this, [this](bool on) {
    // Changes a copy of the current snapshot and then swaps it in whole, so the other options keep
    // their present values.
    engine::PreferenceSnapshot snap = *settings_.current();
    snap.useContentCache = on;
    settings_.replace(snap);
    defaults_.setText("useContentCache", on ? "y" : "n");
    defaults_.synchronize();
  });
  auto* cacheRow = new QHBoxLayout;
  clearCacheButton = new QPushButton(tr("Clear Cache"), FirstTab);
  clearCacheButton->setToolTip(tr("Delete the stored hashes; the next scan reads every file again"));
  cacheStatus = new QLabel(FirstTab);
  cacheStatus->setForegroundRole(QPalette::PlaceholderText);
  cacheStatus->setWordWrap(true);
  cacheRow->addWidget(clearCacheButton);
  cacheRow->addSpacing(8);
  cacheRow->addWidget(cacheStatus, 1);
  v->addLayout(cacheRow);
  connect(clearCacheButton, &QPushButton::clicked, this, &PreferenceWindow::clearCache);
}

void PreferenceWindow::clearCache() {
  std::string error;
  if (platform::clearContentCache(error))
    cacheStatus->setText(tr("The cache is cleared."));
  else
    cacheStatus->setText(tr("The cache could not be cleared: %1").arg(QString::fromStdString(error)));
}

void PreferenceWindow::buildAboutTab() {
  SecondTab = new QWidget;
  // With the Ignored policy the size hints of this page are left out of the layout; the window
  // size comes from kAboutSize in tabDidSelect.
  SecondTab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  auto* v = new QVBoxLayout(SecondTab);
  v->setContentsMargins(12, 12, 12, 12);
  v->setSpacing(3);
  logoApp = new QLabel(SecondTab);
  QIcon icon = qApp->windowIcon();
  if (icon.isNull()) icon = resources::image(QStringLiteral("twinsweep"));
  logoApp->setPixmap(icon.pixmap(64, 64));
  logoApp->setAlignment(Qt::AlignCenter);
  nameApp = new QLabel(QString::fromStdString(applicationName()), SecondTab);
  QFont big = nameApp->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.35);
  nameApp->setFont(big);
  versionApp = new QLabel(tr("Version %1 (%2)")
                              .arg(QString::fromStdString(shortVersionString()), QString::fromStdString(bundleVersion())),
                          SecondTab);
  CopyrightApp = new QLabel(QString::fromStdString(humanReadableCopyright()), SecondTab);
  CopyrightApp->setWordWrap(true);
  // Read once, so the website label keeps these values for the life of the window, whereas
  // support() looks its address up at each click.
  const AppLinks links = appLinks(defaults_);
  websiteApp = new QLabel(hyperlinkFromString(QString::fromStdString(links.websiteLinkText),
                                              QString::fromStdString(links.websiteURL)),
                          SecondTab);
  websiteApp->setTextFormat(Qt::RichText);
  websiteApp->setOpenExternalLinks(true);
  websiteApp->setTextInteractionFlags(Qt::TextBrowserInteraction);
  supportButton = new QPushButton(tr("Support"), SecondTab);
  connect(supportButton, &QPushButton::clicked, this, &PreferenceWindow::support);
  for (QLabel* l : {nameApp, versionApp, CopyrightApp, websiteApp}) l->setAlignment(Qt::AlignCenter);
  versionApp->setForegroundRole(QPalette::PlaceholderText);
  QFont small = CopyrightApp->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  CopyrightApp->setFont(small);
  v->addWidget(logoApp);
  v->addSpacing(4);
  v->addWidget(nameApp);
  v->addWidget(versionApp);
  v->addSpacing(6);
  v->addWidget(websiteApp);
  v->addSpacing(6);
  v->addWidget(CopyrightApp);
  v->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(supportButton);
  row->addStretch(1);
  v->addLayout(row);
}

// Both parts are escaped so that a quote or an angle bracket in an overridden value cannot break
// the markup. The two-argument arg() fills both places in one pass. Chained calls would go wrong
// on an address holding "%2F", whose "%2" would be taken for the place of the text.
QString PreferenceWindow::hyperlinkFromString(const QString& text, const QString& url) {
  return QStringLiteral("<a href=\"%1\" style=\"color:#1a62d6; text-decoration: underline;\">%2</a>")
      .arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

// Writes "y" or "n" to the snapshot and to the defaults. Any box other than the first two falls to
// the last branch, so a new box needs a branch of its own before it is connected here.
void PreferenceWindow::checkbtnAction(QCheckBox* sender) {
  const std::string value = sender->isChecked() ? "y" : "n";
  if (sender == checkSubdirectory) {
    settings_.setCheckSubDir(value);
    defaults_.setText("checkSubDir", value);
  } else if (sender == checkHiddenFiles) {
    settings_.setCheckHdn(value);
    defaults_.setText("checkHdn", value);
  } else {
    const std::string pkg = checkPackge->isChecked() ? "y" : "n";
    settings_.setCheckPKG(pkg);
    defaults_.setText("checkPKG", pkg);
  }
  defaults_.synchronize();
}

// Takes a slider position, not a byte count; getSizeFromslidervalue does the conversion for
// display.
void PreferenceWindow::showSliderText(double position) {
  textSlider->setText(QString::fromStdString(review::preferenceSizeString(engine::getSizeFromslidervalue(position))));
}

void PreferenceWindow::sliderChangeAction() {
  // The cast comes before the division to keep the fraction: a slider value of 12345 gives 12.345,
  // where integer division would give 12. The position itself is stored, not the size it stands
  // for.
  const double position = static_cast<double>(sizeSlider->value()) / kSliderScale;
  defaults_.setNumber("SkipLessThen", position);
  defaults_.synchronize();
  // The snapshot follows too, so a window opened before the next scan shows
  // the position just chosen.
  settings_.setSkipLessThen(position);
  showSliderText(position);
}

void PreferenceWindow::setobj() {
  std::vector<std::string> list;
  for (const QString& piece : tokenView->text().toLower().split(TokenField::kSeparator))
    if (!piece.isEmpty()) list.push_back(piece.toStdString());
  // Both tokensChanged and editingFinished lead here, so the list is often unchanged and needs no
  // write. If the key is missing from the defaults, the list is stored even when it equals the
  // snapshot.
  if (list == settings_.current()->ignoreFileTypeList && defaults_.has("ignoreFileTypeList")) return;
  settings_.setIgnoreFileTypeList(list);
  defaults_.setTexts("ignoreFileTypeList", list);
  defaults_.synchronize();
}

bool PreferenceWindow::isPlainFolder(const std::string& path) {
  const auto facts = platform::lstatFacts(path);
  // A path whose facts cannot be read counts as no folder.
  return facts && facts->kind == platform::ItemKind::Folder;
}

void PreferenceWindow::Add_Folder() {
  auto* panel = new QFileDialog(this, tr("Choose folders to ignore"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // The proxy model and the view lookup below work only on Qt's own dialog; a native one has no
  // such child widgets.
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setOption(QFileDialog::ShowDirsOnly);
  panel->setFileMode(QFileDialog::Directory);
  panel->setLabelText(QFileDialog::Accept, tr("Ignore"));
  panel->setDirectory(QFile::decodeName(QByteArray::fromStdString(platform::homeFolder())));
  auto* filter = new ListedFolderFilter(ignoreFolderList_, panel);
  panel->setProxyModel(filter);
  // Several folders at once.
  for (auto* view : panel->findChildren<QAbstractItemView*>())
    if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  panel->setWindowModality(Qt::WindowModal);
  connect(panel, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
    for (const QString& f : files) {
      // Normalised before the comparison, so two spellings of one path count as a duplicate. Since
      // each accepted path is appended at once, repeats within the same selection are caught too.
      const std::string path = platform::absoluteNormalPath(bytesOf(f));
      if (!isPlainFolder(path)) continue;
      if (std::find(ignoreFolderList_.begin(), ignoreFolderList_.end(), path) == ignoreFolderList_.end())
        ignoreFolderList_.push_back(path);
    }
    // The new folders are in the vector already, but the rows and both stores follow only when
    // add() runs. They sit at the end, so the rows shown meanwhile still match their indexes.
    addTimer_->start();
  });
  panel->open();
}

void PreferenceWindow::DeleteRowfromTable() {
  std::vector<int> rows;
  for (const QModelIndex& index : ignoreScrollview->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Erases from the highest row down so that the remaining row numbers stay right. With rows 1 and
  // 3 selected, 3 goes first and then 1; the other way round, erasing 1 would shift the list and 3
  // would hit the folder that was in row 4.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows)
    if (row >= 0 && static_cast<size_t>(row) < ignoreFolderList_.size())
      ignoreFolderList_.erase(ignoreFolderList_.begin() + row);
  if (!rows.empty()) reloadFolders();
  saveFolders();
}

void PreferenceWindow::acceptDrop(const std::vector<std::string>& paths) {
  // A drop that comes while the last one waits joins it rather than replace it.
  if (!dropTimer_->isActive()) {
    DragedFileList.clear();
    // Remembers the end of the list at the time of the first drop as the place to insert.
    dropIndex_ = ignoreFolderList_.size();
  }
  for (const std::string& p : paths) {
    const std::string path = platform::absoluteNormalPath(p);
    if (isPlainFolder(path)) DragedFileList.push_back(path);
  }
  dropTimer_->start();
}

// Inserts the waiting folders at index, leaving out those already listed and repeats within the
// drop. With A and B listed, a drop of B, C and C at index 2 gives A, B, C. The save runs even
// when nothing is new, which also stores panel choices that are still waiting.
void PreferenceWindow::addDragFile(size_t index) {
  std::vector<std::string> fresh;
  for (const std::string& p : DragedFileList)
    if (std::find(ignoreFolderList_.begin(), ignoreFolderList_.end(), p) == ignoreFolderList_.end() &&
        std::find(fresh.begin(), fresh.end(), p) == fresh.end())
      fresh.push_back(p);
  if (!fresh.empty()) {
    // Rows may have been deleted during the delay. If the index was 5 and two rows went, it is cut
    // to 3, as inserting past the end is undefined.
    index = std::min(index, ignoreFolderList_.size());
    ignoreFolderList_.insert(ignoreFolderList_.begin() + static_cast<std::ptrdiff_t>(index), fresh.begin(), fresh.end());
    reloadFolders();
  }
  saveFolders();
}

void PreferenceWindow::add() {
  reloadFolders();
  saveFolders();
}

// Rebuilds the rows in vector order, which DeleteRowfromTable relies on when it uses row numbers
// as vector indexes.
void PreferenceWindow::reloadFolders() {
  ignoreScrollview->clear();
  for (const std::string& path : ignoreFolderList_) {
    auto* item = new QListWidgetItem(platform::ui::iconFor(path), platform::ui::displayPath(path));
    item->setToolTip(platform::ui::displayPath(path));
    item->setSizeHint(QSize(0, 23));
    ignoreScrollview->addItem(item);
  }
  // The new rows are unselected, so the button is updated here without relying on
  // itemSelectionChanged.
  removeFolderButton->setEnabled(!ignoreScrollview->selectedItems().isEmpty());
}

void PreferenceWindow::saveFolders() {
  settings_.setIgnoreFolderList(ignoreFolderList_);
  defaults_.setTexts("ignoreFolderList", ignoreFolderList_);
  defaults_.synchronize();
}

void PreferenceWindow::tabDidSelect(int index) {
  const QSize target = index == 0 ? kSettingsSize : kAboutSize;
  if (size() != target) {
    // The top edge and the horizontal centre stay where they were.
    const int centreX = static_cast<int>(Xposition) + width() / 2;
    setFixedSize(target);
    move(centreX - target.width() / 2, static_cast<int>(Yposition));
  }
  recordPosition();
}

void PreferenceWindow::recordPosition() {
  // x() and y() include the window frame, as move() does, so the recorded values can be handed
  // back to move() without a shift.
  Xposition = x();
  Yposition = y();
}

void PreferenceWindow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  recordPosition();
}

void PreferenceWindow::support() {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(appLinks(defaults_).supportURL)));
}

}  // namespace preferences
