/*
 * Shows the selected duplicates in a sheet, lets rows be taken out, asks for a removal method,
 * runs it on a worker and reports what stayed. The list reads the selection vector in the shared
 * scan state directly, so a change to that vector has to be followed by loadAllData(). Control
 * goes from removeSelectedFiles() through the confirmation alert to runRemoval(), and the worker's
 * last callback leads into finishRemoval(), which updates the lists. The flag ending_ ties the
 * ways of closing together: once it is set, closewindow() does nothing and, unless a removal is
 * running, reject() closes the dialog at once.
 */
#include "removal/ui/DeletingPanel.h"

#include <algorithm>

#include "removal/ui/RemovalSummarySheet.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/Paths.h"
#include "removal/FileSystemLimits.h"
#include "platform/ui/FileIcons.h"
#include "removal/ui/RemovalProgressSheet.h"
#include "resources/Images.h"

namespace removal {

namespace {

constexpr int kRowHeight = 24;

// Only a count of exactly 1 gives the singular; 0 gives "items". The word is put into the alert
// sentences through arg(), so it is translated separately from them.
QString items(size_t count) { return count == 1 ? DeletingPanel::tr("item") : DeletingPanel::tr("items"); }

// True for the alias, symbolic link, hard link and clone methods, which put something tied to a
// kept copy in place of the removed one. lastCopyTextFor() uses it to leave the warning out for
// them.
bool leavesACopy(RemovalMethod m) { return m != RemovalMethod::MoveToTrash && m != RemovalMethod::PermanentDelete; }

}  // namespace

// --- the list: the selection itself, row i being entry i ---

class SelectionModel : public QAbstractListModel {
 public:
  SelectionModel(engine::ScanState& state, QObject* parent) : QAbstractListModel(parent), state_(state) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // A list has no children, so a valid parent must give 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(state_.duplicateSelectedArray.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto& sel = state_.duplicateSelectedArray;
    // The vector can shrink between a change and the following reset(), so a row past its end
    // gives an empty value instead of reading out of range.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= sel.size()) return {};
    const std::string& path = sel[static_cast<size_t>(index.row())]->urlFile;
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:
      case Qt::AccessibleTextRole: return platform::ui::displayPath(path);
      case Qt::DecorationRole: return platform::ui::iconFor(path);
      case Qt::SizeHintRole: return QSize(200, kRowHeight);
      default: return {};
    }
  }
  // The model cannot notice changes made to the vector, so it announces a full reset. All earlier
  // indexes become invalid and the view asks for the rows again.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  // A reference and not a copy: the rows are whatever the vector holds at the moment, and the
  // state has to outlive the model.
  engine::ScanState& state_;
};

class SelectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Shared by painting and hit testing, so the drawn button and the clickable one cannot drift
  // apart. QRect::right() is the last pixel inside the rectangle, hence the + 1: a row from 0 with
  // width 700 has right() 699, the button starts at 674 and ends at 691, and 8 pixels stay free on
  // the right.
  static QRect removeRect(const QRect& row) { return {row.right() - 8 - 18 + 1, row.top() + 3, 18, 18}; }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, Qt::white);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(p, QRect(r.left() + 8, r.top() + 3, 18, 18));
    QFont f = option.font;
    f.setPixelSize(12);
    p->setFont(f);
    p->setPen(Qt::black);
    // The 30 on the left clear the icon (8 + 18, plus a gap of 4) and the 38 on the right clear
    // the remove button. In a row 700 wide the text covers pixels 30 to 661, 12 short of the
    // button at 674.
    const QRect text(r.left() + 30, r.top() + 3, r.width() - 30 - 38, 18);
    // Long paths are cut at their end.
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    resources::image(QStringLiteral("NSStopProgressFreestandingTemplate")).paint(p, removeRect(r).adjusted(1, 1, -1, -1));
    p->setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }
};

// --- the confirmation alert ---

ConfirmRemovalAlert::ConfirmRemovalAlert(size_t selectedCount, size_t losing, QWidget* parent)
    : QDialog(parent), count_(selectedCount), losing_(losing) {
  setObjectName(QStringLiteral("alertConform"));
  setWindowTitle(tr("Remove Selected"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 16);
  outer->setSpacing(16);
  auto* icon = new QLabel(this);
  QIcon appIcon = qApp->windowIcon();
  if (appIcon.isNull()) appIcon = resources::image(QStringLiteral("twinsweep"));
  icon->setPixmap(appIcon.pixmap(56, 56));
  icon->setAlignment(Qt::AlignTop);
  outer->addWidget(icon, 0, Qt::AlignTop);
  auto* v = new QVBoxLayout;
  v->setSpacing(8);
  messageText = new QLabel(this);
  QFont bold = messageText->font();
  bold.setBold(true);
  messageText->setFont(bold);
  informativeText = new QLabel(this);
  lastCopyWarning = new QLabel(this);
  QPalette warn = lastCopyWarning->palette();
  warn.setColor(QPalette::WindowText, QColor(190, 30, 40));
  lastCopyWarning->setPalette(warn);
  // Plain text is set explicitly because a label otherwise guesses the format and could take a
  // text with markup characters for rich text.
  for (QLabel* l : {messageText, informativeText, lastCopyWarning}) {
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    v->addWidget(l);
  }
  undoNote = new QLabel(QStringLiteral("Moving to the Trash and replacing with links can be undone with Edit ▸ Undo Last "
                                       "Removal; deleting permanently cannot."),
                        this);
  undoNote->setWordWrap(true);
  undoNote->setTextFormat(Qt::PlainText);
  v->addWidget(undoNote);
  methodPopUp = new QComboBox(this);
  methodPopUp->setFixedSize(300, 25);
  // The method travels as the entry's data, so chosenMethod() does not depend on the order of the
  // choices. The titles are English source texts and are translated only here, in the context
  // "removal::Remover".
  for (const auto& [method, title] : removalChoices()) methodPopUp->addItem(QCoreApplication::translate("removal::Remover", title.c_str()), static_cast<int>(method));
  methodPopUp->setCurrentIndex(0);
  v->addWidget(methodPopUp);
  auto* buttons = new QDialogButtonBox(this);
  yesButton = buttons->addButton(tr("Yes"), QDialogButtonBox::AcceptRole);
  noButton = buttons->addButton(tr("No"), QDialogButtonBox::RejectRole);
  yesButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addSpacing(6);
  v->addWidget(buttons);
  outer->addLayout(v, 1);
  connect(methodPopUp, &QComboBox::currentIndexChanged, this, &ConfirmRemovalAlert::chageAlertText);
  setMinimumWidth(540);
  // The first entry was made current before the signal was connected, so the texts have to be
  // filled in once by hand.
  chageAlertText();
}

// Disables the Clone entry instead of removing it, so the positions of the others hold and its
// tooltip can say why. If Clone is the current entry, the choice falls back to the first one, and
// that index change also refreshes the texts through chageAlertText(). Nothing happens when the
// pop-up has no Clone entry.
void ConfirmRemovalAlert::setCloneAvailable(bool available) {
  const int index = methodPopUp->findData(static_cast<int>(RemovalMethod::Clone));
  auto* items = qobject_cast<QStandardItemModel*>(methodPopUp->model());
  if (index < 0 || !items) return;
  items->item(index)->setEnabled(available);
  methodPopUp->setItemData(index,
                           available ? QVariant() : QVariant(tr("The file systems of the selected copies cannot share storage between files.")),
                           Qt::ToolTipRole);
  if (!available && methodPopUp->currentIndex() == index) methodPopUp->setCurrentIndex(0);
}

RemovalMethod ConfirmRemovalAlert::chosenMethod() const {
  return static_cast<RemovalMethod>(methodPopUp->currentData().toInt());
}

// Runs once at construction and again at each change of the pop-up. The counts are those given to
// the constructor, so the alert describes the selection as it was when the alert was made.
void ConfirmRemovalAlert::chageAlertText() {
  const RemovalMethod m = chosenMethod();
  messageText->setText(DeletingPanel::messageTextFor(m, count_));
  // The informative texts of Trash and Delete end in a line break; a label
  // shows it as an empty line, so it is not repeated on screen.
  informativeText->setText(DeletingPanel::informativeTextFor(m, count_).trimmed());
  // Keeps the text with its closing line break, which the visible label has lost by trimming.
  informativeText->setProperty("fullText", DeletingPanel::informativeTextFor(m, count_));
  undoNote->setText(m == RemovalMethod::Clone
                        ? tr("Clones keep their own bytes, names and dates: there is nothing to undo.")
                        : tr("Moving to the Trash and replacing with links can be undone with Edit \u25b8 Undo Last "
                             "Removal; deleting permanently cannot."));
  const QString warning = DeletingPanel::lastCopyTextFor(m, losing_);
  lastCopyWarning->setText(warning);
  // A hidden label takes no room in the layout, so the alert has no gap when there is no warning;
  // adjustSize() then fits the dialog to the new texts.
  lastCopyWarning->setVisible(!warning.isEmpty());
  adjustSize();
}

// --- the report of what stayed ---

RemovalReport::RemovalReport(const std::vector<RemovalOutcome>& notRemoved, const std::vector<RemovalOutcome>& kept,
                             QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("removalReport"));
  setWindowTitle(tr("Removal Report"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(16, 16, 16, 12);
  heading = new QLabel(this);
  heading->setWordWrap(true);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  QStringList lines;
  if (!notRemoved.empty())
    lines << (notRemoved.size() == 1 ? tr("1 copy could not be removed. It stays in the results.")
                                     : tr("%1 copies could not be removed. They stay in the results.").arg(notRemoved.size()));
  // Splits the kept copies by their reason, which is compared in its stored English form and
  // translated only for the rows below. With 5 kept copies of which 2 carry kAlreadySharesStorage,
  // the heading speaks of 3 targets of links and, on a line of its own, of 2 that already share
  // storage.
  const size_t sharing = static_cast<size_t>(std::count_if(
      kept.begin(), kept.end(), [](const RemovalOutcome& o) { return o.reason == kAlreadySharesStorage; }));
  if (kept.size() > sharing)
    lines << (kept.size() - sharing == 1
                  ? tr("1 copy was kept on disk as the target of the links.")
                  : tr("%1 copies were kept on disk as the targets of the links.").arg(kept.size() - sharing));
  if (sharing)
    lines << (sharing == 1 ? tr("1 copy already shares storage with the kept copy.")
                           : tr("%1 copies already share storage with the kept copies.").arg(sharing));
  heading->setText(lines.join(QLatin1Char('\n')));
  v->addWidget(heading);
  list = new QListView(this);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setAlternatingRowColors(true);
  list->setWordWrap(true);
  auto* model = new QStandardItemModel(this);
  // Each row is one item of two lines, the path and under it the translated reason; the tooltip
  // repeats the path alone. The model owns the item once it is appended.
  auto addRow = [&](const RemovalOutcome& o) {
    auto* item = new QStandardItem(platform::ui::iconFor(o.path), platform::ui::displayPath(o.path) + QStringLiteral("\n") +
                                                                       QCoreApplication::translate("removal::Remover", o.reason.c_str()));
    item->setToolTip(platform::ui::displayPath(o.path));
    model->appendRow(item);
  };
  for (const auto& o : notRemoved) addRow(o);
  for (const auto& o : kept) addRow(o);
  list->setModel(model);
  v->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  v->addWidget(buttons);
  resize(640, 360);
}

// --- the sheet ---

DeletingPanel::DeletingPanel(engine::ScanState& state, Remover& remover, QWidget* parentWindow)
    : QDialog(parentWindow), state_(state), remover_(remover), parentWindow_(parentWindow) {
  setObjectName(QStringLiteral("DeletingPanel"));
  setWindowTitle(tr("Review Selected Duplicates"));
  setMinimumSize(700, 380);
  if (const QScreen* screen = parentWindow ? parentWindow->screen() : QGuiApplication::primaryScreen()) {
    const QSize s = screen->availableGeometry().size();
    // The sheet stays 300 by 200 smaller than the usable screen, but the maximum must not fall
    // below the minimum size. A usable area of 1920 by 1080 gives 1620 by 880, while 900 by 500
    // would give 600 by 300 and is raised to 700 by 380.
    setMaximumSize(std::max(700, s.width() - 300), std::max(380, s.height() - 200));
  }
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(16, 12, 16, 10);
  v->setSpacing(8);
  summary = new QLabel(this);
  v->addWidget(summary);
  tableDeletefileList = new QListView(this);
  tableDeletefileList->setProperty("tag", 20);
  // Holds because the delegate gives every row the same size, which lets the view measure one row
  // for all. Rows of differing height would need this turned off.
  tableDeletefileList->setUniformItemSizes(true);
  tableDeletefileList->setSelectionMode(QAbstractItemView::NoSelection);
  tableDeletefileList->setFocusPolicy(Qt::NoFocus);
  tableDeletefileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableDeletefileList->setMouseTracking(true);
  QPalette pal = tableDeletefileList->palette();
  // The delegate paints rows in black on white whatever the theme, so the area below the last row
  // is made white to match.
  pal.setColor(QPalette::Base, Qt::white);
  tableDeletefileList->setPalette(pal);
  model_ = new SelectionModel(state_, this);
  tableDeletefileList->setModel(model_);
  // The view does not take ownership of a delegate, so the view is also passed as its parent to
  // have it deleted.
  tableDeletefileList->setItemDelegate(new SelectionDelegate(tableDeletefileList));
  // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not on
  // the list itself.
  tableDeletefileList->viewport()->installEventFilter(this);
  v->addWidget(tableDeletefileList, 1);
  auto* buttons = new QHBoxLayout;
  back = new QPushButton(tr("Cancel"), this);
  tDelete = new QPushButton(tr("Remove Selected"), this);
  for (QPushButton* b : {back, tDelete}) b->setMinimumWidth(120);
  tDelete->setDefault(true);
  buttons->addWidget(back);
  buttons->addStretch(1);
  buttons->addWidget(tDelete);
  v->addLayout(buttons);
  connect(back, &QPushButton::clicked, this, &DeletingPanel::closewindow);
  connect(tDelete, &QPushButton::clicked, this, &DeletingPanel::removeSelectedFiles);
  resize(700, 520);
  loadAllData();
}

// The worker's callbacks capture this panel, so the run has to end while the members still exist.
// The worker is a child object and is deleted later, by the base destructor.
DeletingPanel::~DeletingPanel() { stopRemoval(); }

// The same sheet can be shown again: the flag left by the last closing is cleared, as
// closewindow() would otherwise ignore Cancel, and the list is read anew because the selection may
// have changed meanwhile.
void DeletingPanel::open() {
  ending_ = false;
  loadAllData();
  setWindowModality(Qt::WindowModal);
  QDialog::open();
}

QString DeletingPanel::messageTextFor(RemovalMethod method, size_t count) {
  const QString n = items(count);
  switch (method) {
    case RemovalMethod::MoveToTrash: return tr("Are you sure you want move selected %1 to trash?").arg(n);
    case RemovalMethod::PermanentDelete: return tr("Are you sure you want permanent erase selected %1?").arg(n);
    case RemovalMethod::Alias: return tr("Are you sure you want replace selected %1 with alias?").arg(n);
    case RemovalMethod::SymLink: return tr("Are you sure you want replace selected %1 with symlink?").arg(n);
    case RemovalMethod::HardLink: return tr("Are you sure you want replace selected %1 with hardlink?").arg(n);
    case RemovalMethod::Clone: return tr("Are you sure you want replace selected %1 with clone?").arg(n);
  }
  // Reached only for a value outside the enumeration. With no default case, a compiler that warns
  // about unhandled enumerators points here when a method is added.
  return {};
}

QString DeletingPanel::informativeTextFor(RemovalMethod method, size_t count) {
  const QString n = items(count);
  switch (method) {
    case RemovalMethod::MoveToTrash: return tr("If you choose Yes, %1 will resides in Trash.\n").arg(n);
    case RemovalMethod::PermanentDelete: return tr("If you choose Yes, you can not recover %1.\n").arg(n);
    case RemovalMethod::Alias:
      return tr("If you choose Yes, %1 will replaced with original file\u2019s alias.").arg(n);
    case RemovalMethod::SymLink:
      return tr("If you choose Yes, %1 will replaced with original file\u2019s symbolic link.").arg(n);
    case RemovalMethod::HardLink: return tr("If you choose Yes, %1 will replaced with original file's hard link.").arg(n);
    case RemovalMethod::Clone:
      return tr("If you choose Yes, %1 will share original file\u2019s storage and keep their names, permissions and dates.")
          .arg(n);
  }
  return {};
}

// The warning needs both a group that loses every copy and a method that leaves nothing in its
// place. Two such groups give "2 groups would keep…" for the Trash, but an empty text for symbolic
// links; chageAlertText() hides the label on an empty text.
QString DeletingPanel::lastCopyTextFor(RemovalMethod method, size_t groups) {
  if (groups == 0 || leavesACopy(method)) return {};
  return groups == 1 ? tr("1 group would keep no copy on disk: every copy of it is selected.")
                     : tr("%1 groups would keep no copy on disk: all their copies are selected.").arg(groups);
}

// Brings the list, the summary line and the button in step with the vector. With nothing selected
// the button is disabled, so no removal of zero copies can be started from it.
void DeletingPanel::loadAllData() {
  model_->reset();
  const size_t n = state_.duplicateSelectedArray.size();
  summary->setText((n == 1 ? tr("1 copy is selected for removal. Take out any you want to keep.")
                           : tr("%1 copies are selected for removal. Take out any you want to keep.").arg(n)) +
                   QLatin1Char(' ') + selectionFiguresText(state_));
  tDelete->setEnabled(n > 0);
}

// The rectangle is in viewport coordinates and follows scrolling, as the mouse positions in
// eventFilter() do.
QRect DeletingPanel::removeButtonRect(int64_t row) const {
  return SelectionDelegate::removeRect(tableDeletefileList->visualRect(model_->index(static_cast<int>(row))));
}

// Only takes the copy out of the selection; the file is not touched. A row outside the list is
// ignored. Later entries move up by one, so after taking out row 1 of 3 the former row 2 is row 1,
// and indexes held from before are stale.
void DeletingPanel::removefromlist(int64_t row) {
  auto& sel = state_.duplicateSelectedArray;
  if (row < 0 || static_cast<size_t>(row) >= sel.size()) return;
  sel.erase(sel.begin() + row);
  loadAllData();
  // With the last row gone there is nothing left to review, so this counts as cancelling.
  if (sel.empty()) closewindow();
}

void DeletingPanel::removeSelectedFiles() {
  if (alertConform) alertConform->deleteLater();
  // Each attempt gets a new alert, because its counts are fixed at construction and rows may have
  // been taken out since the last one.
  auto* alert = new ConfirmRemovalAlert(state_.duplicateSelectedArray.size(), remover_.groupsLosingEveryCopy(), this);
  alertConform = alert;
  alert->setCloneAvailable(surveyStorageSharing(state_.duplicateSelectedArray).any);
  showFiguresIn(alert, state_);
  alert->setWindowModality(Qt::WindowModal);
  // deleteLater() acts only once control is back in the event loop, so the alert can still be
  // asked for its method on the next line. Any result other than Accepted leaves the sheet and the
  // selection as they were.
  connect(alert, &QDialog::finished, this, [this, alert](int result) {
    alert->deleteLater();
    if (result == QDialog::Accepted) runRemoval(alert->chosenMethod());
  });
  alert->open();
}

void DeletingPanel::runRemoval(RemovalMethod method) {
  // A second call during a run is ignored, so the method, the progress sheet and the callbacks
  // stay those of the run in hand.
  if (isRemoving()) return;
  // Set before the work starts so that closewindow() does not treat the sheet as cancelled;
  // finishRemoval() clears it again if the run was refused.
  ending_ = true;
  // Kept for finishRemoval(), which gets no argument and needs the method for the summary and for
  // deciding about undo.
  runningMethod_ = method;
  // The worker is made at the first run and used again for later ones, while each run gets its own
  // progress sheet, whose connection to cancel() goes away with it.
  if (!worker_) worker_ = new RemovalWorker(remover_, this);
  if (progressSheet) progressSheet->deleteLater();
  auto* sheet = new RemovalProgressSheet(this);
  progressSheet = sheet;
  connect(sheet, &RemovalProgressSheet::cancelRequested, worker_, &RemovalWorker::cancel);
  sheet->open();
  worker_->start(
      method,
      [this](const RemovalProgress& p) {
        if (progressSheet) progressSheet->showProgress(p);
      },
      [this] { finishRemoval(); });
}

bool DeletingPanel::isRemoving() const { return worker_ && worker_->running(); }

// Does nothing when no run was ever started. Unlike finishRemoval(), it neither reloads the lists
// nor reports anything.
void DeletingPanel::stopRemoval() {
  if (!worker_) return;
  worker_->stop();
  if (progressSheet) progressSheet->hide();
}

void DeletingPanel::finishRemoval() {
  if (progressSheet) {
    // Hidden at once because deleteLater() waits for the event loop, and the modal progress sheet
    // must not stand in front of the boxes opened below.
    progressSheet->hide();
    progressSheet->deleteLater();
  }
  if (!remover_.refusal().empty()) {
    // Nothing was touched: the sheet stays for another try.
    ending_ = false;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Alert"),
                                QString::fromStdString(removalRefusalText(remover_.refusal())), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("removalRefused"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    // Sent after a refusal too, with this sheet still open and nothing removed, so a receiver
    // cannot take the signal alone as a sign of success.
    emit removalFinished();
    return;
  }
  // The lists and screens change here, on the GUI thread, by what left the disk.
  remover_.refreshAndReload();
  // Calls the base class directly to get past the override, which ignores the request while
  // isRemoving() holds.
  if (isVisible() && !staysOpenAfterRemoval) QDialog::reject();
  if (staysOpenAfterRemoval) loadAllData();  // what is left: nothing to remove again
  std::vector<RemovalOutcome> notRemoved = remover_.failures(), kept;
  for (const auto& o : remover_.outcomes())
    if (o.kept()) kept.push_back(o);
  // A run in which every copy went as asked opens no summary. The summary belongs to the main
  // window, since this sheet may just have been closed, and it receives all outcomes, not only
  // those counted here.
  if ((!notRemoved.empty() || !kept.empty()) && parentWindow_) {
    auto* r = new RemovalSummarySheet(runningMethod_, remover_.outcomes(), parentWindow_);
    // Undo takes the journal's last run, so it is offered only when this run is that run.
    const bool changedSomething = std::any_of(remover_.outcomes().begin(), remover_.outcomes().end(),
                                              [](const RemovalOutcome& o) { return o.removed(); });
    // Deleting permanently cannot be undone and clones leave nothing to undo. If this run changed
    // nothing or could not be recorded, the journal's last run may be an older one, and the offer
    // would put back the wrong files.
    if (runningMethod_ != RemovalMethod::PermanentDelete && runningMethod_ != RemovalMethod::Clone && changedSomething &&
        remover_.journalError().empty())
      r->offerUndo(summaryUndoHandler());
    r->setAttribute(Qt::WA_DeleteOnClose);
    r->setWindowModality(Qt::WindowModal);
    report = r;
    r->open();
  }
  // Independent of the summary: the warning also appears when every copy was removed, and both can
  // be open together.
  if (!remover_.journalError().empty() && parentWindow_) {
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Remove Selected"),
                                tr("The removal was done, but it could not be recorded, so it cannot be undone: %1")
                                    .arg(QString::fromStdString(platform::displayText(remover_.journalError()))),
                                QMessageBox::Ok, parentWindow_);
    box->setObjectName(QStringLiteral("journalWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
  emit removalFinished();
}

// Cancelling happens once per showing. The flag is set before the remover is told, so a reject()
// arriving during that call goes straight to the dialog's own instead of coming back here.
void DeletingPanel::closewindow() {
  if (ending_) return;
  ending_ = true;
  remover_.closewindow();
  if (isVisible()) QDialog::reject();
}

void DeletingPanel::reject() {
  // Escape and the window's close button cancel like the Cancel button; the
  // host closing the sheet lands here too. A running removal keeps it open.
  if (isRemoving()) return;
  // With ending_ set the cancelling is already done and only the dialog is left to close.
  // Otherwise closewindow() informs the remover first and then closes the dialog itself.
  if (ending_) QDialog::reject();
  else closewindow();
}

bool DeletingPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tableDeletefileList->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    const QModelIndex index = tableDeletefileList->indexAt(m->position().toPoint());
    // The target is 2 pixels larger on each side than the drawn button, 22 by 22 instead of 18 by
    // 18. Only a left-button release on an existing row counts.
    if (m->button() == Qt::LeftButton && index.isValid() && removeButtonRect(index.row()).adjusted(-2, -2, 2, 2).contains(m->position().toPoint())) {
      removefromlist(index.row());
      // The event stops here because the list was reset and the row under the pointer is now
      // another one, or the sheet has closed.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace removal
