/*
 * Turns removal figures and outcomes into sentences, and builds the sheet shown after a run on top
 * of RemovalReport. The sheet hands its base the copies that stayed, then inserts the finished
 * ones into the base's layout and its own buttons into the base's button box. Undo stays hidden
 * until offerUndo gets a handler; undoHandlerSlot keeps one such handler for the whole program.
 */
#include "removal/ui/RemovalSummarySheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "platform/ui/FileActions.h"
#include "platform/ui/FileIcons.h"
#include "review/SizeFormat.h"

namespace removal {
namespace {

QString sizeText(uint64_t bytes) { return QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(bytes))); }

QString copiesText(size_t n) {
  return n == 1 ? QObject::tr("1 copy") : QObject::tr("%1 copies").arg(n);
}

// Starts with its own comma so that it can be appended as it is: 0 folders give nothing, 3 of 3
// give ", all of them folders" and 2 of 5 give ", 2 of them folders".
QString foldersClause(const RemovalFigures& f) {
  if (f.folders == 0) return {};
  if (f.folders == f.copies) return f.copies == 1 ? QObject::tr(", a folder") : QObject::tr(", all of them folders");
  return f.folders == 1 ? QObject::tr(", 1 of them a folder") : QObject::tr(", %1 of them folders").arg(f.folders);
}

QString doneHeading(RemovalMethod method, size_t n) {
  switch (method) {
    case RemovalMethod::MoveToTrash: return QObject::tr("Moved to the Trash: %1.").arg(copiesText(n));
    case RemovalMethod::PermanentDelete: return QObject::tr("Deleted for good: %1.").arg(copiesText(n));
    case RemovalMethod::Clone: return QObject::tr("Made to share storage with the kept copies: %1.").arg(copiesText(n));
    default: return QObject::tr("Replaced by links: %1.").arg(copiesText(n));
  }
}

}  // namespace

QString figuresText(RemovalMethod method, const RemovalFigures& f) {
  QString text = QObject::tr("This frees %1: %2%3.").arg(sizeText(f.bytes), copiesText(f.copies), foldersClause(f));
  // Left out when nothing is freed, since emptying the Trash would then bring no space.
  if (method == RemovalMethod::MoveToTrash && f.bytes > 0) text += QLatin1Char(' ') + QObject::tr("The space comes free once the Trash is emptied.");
  return text;
}

void showFiguresIn(ConfirmRemovalAlert* alert, const engine::ScanState& state) {
  auto* line = new QLabel(alert);
  line->setObjectName(QStringLiteral("removalFigures"));
  line->setWordWrap(true);
  line->setTextFormat(Qt::PlainText);
  // Relies on the alert's layout: the warning sits in a vertical box that is the second item of
  // its parent's layout. If that item is another kind of layout, the line is left outside any
  // layout; if the box does not hold the warning, indexOf gives -1 and the line goes to the top.
  if (auto* box = qobject_cast<QVBoxLayout*>(alert->lastCopyWarning->parentWidget()->layout()->itemAt(1)->layout())) {
    box->insertWidget(box->indexOf(alert->lastCopyWarning) + 1, line);
  }
  // Holds state by reference and reads it again at each change of method, so state must outlive
  // the alert.
  auto update = [alert, line, &state] {
    line->setText(figuresText(alert->chosenMethod(),
                              removalFigures(alert->chosenMethod(), state.duplicateMainArray, state.duplicateSelectedArray)));
    alert->adjustSize();
  };
  QObject::connect(alert->methodPopUp, &QComboBox::currentIndexChanged, line, update);
  update();
}

// No method is chosen yet, so the figures are those of a permanent delete.
QString selectionFiguresText(const engine::ScanState& state) {
  const RemovalFigures f = removalFigures(RemovalMethod::PermanentDelete, state.duplicateMainArray, state.duplicateSelectedArray);
  return QObject::tr("Removing them frees %1%2.").arg(sizeText(f.bytes), foldersClause(f));
}

RemovalSummarySheet::RemovalSummarySheet(RemovalMethod method, const std::vector<RemovalOutcome>& outcomes, QWidget* parent)
    : RemovalReport(
          [&] {
            std::vector<RemovalOutcome> failed;
            for (const auto& o : outcomes)
              if (o.failed() || o.skipped()) failed.push_back(o);
            return failed;
          }(),
          [&] {
            std::vector<RemovalOutcome> kept;
            for (const auto& o : outcomes)
              if (o.kept()) kept.push_back(o);
            return kept;
          }(),
          parent) {
  setObjectName(QStringLiteral("removalSummary"));
  setWindowTitle(tr("Removal Summary"));
  const RunSummary run = summarizeRun(outcomes);
  auto* v = qobject_cast<QVBoxLayout*>(layout());
  doneText = new QLabel(doneHeading(method, run.done.size()), this);
  doneText->setObjectName(QStringLiteral("doneText"));
  QFont bold = doneText->font();
  bold.setBold(true);
  doneText->setFont(bold);
  doneList = new QListView(this);
  doneList->setObjectName(QStringLiteral("doneList"));
  doneList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  doneList->setAlternatingRowColors(true);
  auto* model = new QStandardItemModel(this);
  for (const auto& o : run.done) {
    auto* item = new QStandardItem(platform::ui::iconFor(o.path), platform::ui::displayPath(o.path));
    item->setToolTip(platform::ui::displayPath(o.path));
    model->appendRow(item);
  }
  doneList->setModel(model);
  doneList->setMaximumHeight(run.done.empty() ? 0 : 140);
  doneList->setVisible(!run.done.empty());
  auto* stayedText = new QLabel(tr("Left in place, with the reason:"), this);
  v->insertWidget(0, doneText);
  v->insertWidget(1, doneList);
  v->insertSpacing(2, 8);
  // The three inserts above take places 0 to 2, which moves the base's first item to 3. Place 4
  // therefore puts this label just below that item; another insert above would shift it.
  v->insertWidget(4, stayedText);
  // Without a button box both button pointers stay null, which offerUndo checks for.
  if (auto* buttons = findChild<QDialogButtonBox*>()) {
    openTrashButton = buttons->addButton(tr("Open Trash"), QDialogButtonBox::ActionRole);
    openTrashButton->setObjectName(QStringLiteral("openTrashButton"));
    openTrashButton->setVisible(method == RemovalMethod::MoveToTrash);
    connect(openTrashButton, &QPushButton::clicked, this, [] { platform::ui::openTrash(); });
    undoButton = buttons->addButton(tr("Undo"), QDialogButtonBox::ActionRole);
    undoButton->setObjectName(QStringLiteral("undoButton"));
    undoButton->setEnabled(false);
    undoButton->setVisible(false);
  }
  resize(680, 460);
}

// An empty undo leaves the button hidden. Call this once per sheet: each call adds a connection,
// and one click would run them all.
void RemovalSummarySheet::offerUndo(std::function<void(QWidget* parent)> undo) {
  if (!undoButton || !undo) return;
  undoButton->setVisible(true);
  undoButton->setEnabled(true);
  connect(undoButton, &QPushButton::clicked, this, [this, undo = std::move(undo)] {
    // Read before closing, so that undo gets the sheet's parent as its window and not the closed
    // sheet; it is null for a sheet without a parent.
    QWidget* over = parentWidget();
    close();
    undo(over);
  });
}

namespace {
std::function<void(QWidget*)>& undoHandlerSlot() {
  static std::function<void(QWidget*)> handler;
  return handler;
}
}  // namespace

void setSummaryUndoHandler(std::function<void(QWidget* parent)> undo) { undoHandlerSlot() = std::move(undo); }
// Returns the slot itself, so a handler set later shows through a reference already held. It is
// empty until one is set, and calling an empty std::function throws.
const std::function<void(QWidget* parent)>& summaryUndoHandler() { return undoHandlerSlot(); }

}  // namespace removal
