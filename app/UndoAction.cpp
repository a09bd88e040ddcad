/*
 * Runs the undo of the last removal and presents its report in a window-modal dialog.
 * undoLastRemoval finishes the undo before it builds the dialog, so the dialog only renders a
 * completed report. canUndoLastRemoval answers the menu's question separately, from a static cache
 * keyed on the journal file's stat data.
 */
#include "app/UndoAction.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "platform/Paths.h"

namespace app {
namespace {

QString text(const std::string& bytes) { return QString::fromStdString(platform::displayText(bytes)); }

// The empty check guards the access to s[0]. Only the first character changes: "moved back"
// becomes "Moved back".
QString sentence(const std::string& bytes) {
  QString s = text(bytes);
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

QString copies(size_t n) { return n == 1 ? UndoResultDialog::tr("1 copy") : UndoResultDialog::tr("%1 copies").arg(n); }

// A refusal replaces the counts altogether. With 3 items of which 2 came back the heading reads
// "Restored 2 of 3 copies from …"; with all 3 back it reads "Restored 3 copies from …".
QString headingFor(const removal::UndoReport& r) {
  if (!r.refused.empty()) return text(r.refused);
  const QString when = QLocale().toString(QDateTime::fromSecsSinceEpoch(r.runTime), QLocale::ShortFormat);
  // The method title is looked up at run time in the "removal::Remover" context, so its
  // translation has to be filed there.
  const QString run = UndoResultDialog::tr("“%1” of %2").arg(QCoreApplication::translate("removal::Remover", removal::methodTitle(r.method).c_str()), when);
  const size_t restored = r.restoredCount();
  if (restored == r.items.size()) return UndoResultDialog::tr("Restored %1 from %2.").arg(copies(restored), run);
  return UndoResultDialog::tr("Restored %1 of %2 from %3.").arg(restored).arg(copies(r.items.size()), run);
}

}  // namespace

QString undoMenuTitle() { return UndoResultDialog::tr("&Undo Last Removal"); }

UndoResultDialog::UndoResultDialog(const removal::UndoReport& report, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("undoResult"));
  setWindowTitle(tr("Undo Last Removal"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(20, 18, 20, 14);
  heading = new QLabel(headingFor(report), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setWordWrap(true);
  // Plain text keeps a "<" in a refusal reason from being read as markup.
  heading->setTextFormat(Qt::PlainText);
  v->addWidget(heading);

  list = new QListWidget(this);
  list->setObjectName(QStringLiteral("undoItems"));
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  list->setTextElideMode(Qt::ElideMiddle);
  list->setWordWrap(true);
  const QIcon ok = style()->standardIcon(QStyle::SP_DialogApplyButton);
  const QIcon stayed = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (const auto& item : report.items) {
    // Passing the list as parent appends the row and gives the list ownership, so there is no
    // addItem call.
    auto* row = new QListWidgetItem(item.restored ? ok : stayed,
                                    text(item.path) + QStringLiteral("\n    ") +
                                        (item.restored ? sentence(item.detail)
                                                       : tr("Not restored: %1").arg(text(item.detail))),
                                    list);
    row->setData(Qt::UserRole, item.restored);
    row->setToolTip(text(item.path));
  }
  list->setVisible(!report.items.empty());
  v->addWidget(list, 1);

  QString noteText;
  if (report.restoredCount() > 0)
    noteText = tr("Restored items are not added back to the results; scan again to see them.");
  // The journal error starts a new line only when the hint about scanning again comes before it.
  if (!report.journalError.empty())
    noteText += (noteText.isEmpty() ? QString() : QStringLiteral("\n")) +
                tr("The journal could not record this undo: %1").arg(text(report.journalError));
  note = new QLabel(noteText, this);
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  note->setVisible(!noteText.isEmpty());
  v->addWidget(note);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  okButton = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  v->addWidget(buttons);
  resize(620, report.items.empty() ? 150 : 360);
}

// The cache is a plain static without a lock, so calls belong on one thread.
bool canUndoLastRemoval() {
  // Menus are validated often; the journal is read again only when it changed.
  static struct {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    // No real file has size -1, so the first call cannot match the empty cache.
    off_t size = -1;
    timespec mtime{};
    bool answer = false;
  } cache;
  const removal::Journal journal = removal::Journal::standard();
  struct stat st {};
  // Without a journal file the answer is false, and the cache stays as it was.
  if (::stat(journal.path().c_str(), &st) != 0) return false;
  if (cache.path == journal.path() && cache.dev == st.st_dev && cache.ino == st.st_ino && cache.size == st.st_size &&
      cache.mtime.tv_sec == st.st_mtim.tv_sec && cache.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return cache.answer;
  // The stat data was taken before the journal is read here. If the journal changes in between,
  // the cache holds the older stamp and the next call reads it again.
  cache = {journal.path(), st.st_dev, st.st_ino, st.st_size, st.st_mtim, removal::hasUndoableRun(journal)};
  return cache.answer;
}

UndoResultDialog* undoLastRemoval(QWidget* parent) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const removal::UndoReport report = removal::undoLastRun();
  QApplication::restoreOverrideCursor();
  auto* dialog = new UndoResultDialog(report, parent);
  // The dialog deletes itself when closed and open() returns at once, so the returned pointer is
  // valid only until the user closes it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  return dialog;
}

}  // namespace app
