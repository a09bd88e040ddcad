/*
 * Builds the results screen and keeps it in step with the shared ResultList, which holds the
 * groups, the current positions and the selection. User actions are passed to the list; the
 * observer methods here then redraw what they are told has changed. The two models copy nothing
 * and read the list on demand, so a change in the number of rows needs a model reset. While the
 * screen itself moves a current row or resets the groups or copies for a reload, syncing_ is set,
 * so that the row handlers do not send the change back to the list.
 */
#include "review/ui/resultView.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Paths.h"
#include "platform/ui/FileActions.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/Thumbnails.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "review/ui/KeepRuleMenu.h"
#include "review/ui/ResultCells.h"
#include "review/ui/ResultsNotes.h"

namespace review {

// --- models: the rows are the display list and the current group's copies ---

class GroupsModel : public QAbstractListModel {
 public:
  // The model keeps a reference, so the list must outlive it.
  GroupsModel(ResultList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_.state().duplicateDisplayArray.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto& display = list_.state().duplicateDisplayArray;
    // The display array can shrink before the view hears of a reset, so an old index is answered
    // with an empty value rather than read past the end.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= display.size()) return {};
    const auto& g = *display[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return platform::ui::displayPath(platform::lastPathComponent(g.original));
    if (role == Qt::ToolTipRole) return platform::ui::displayPath(g.original);
    if (role == Qt::SizeHintRole) return QSize(200, duplicateListRow::kHeight);
    return {};
  }
  // Makes the view read the row count afresh. A reset also drops the view's current row and
  // selection, so the caller has to set them again.
  void reset() {
    beginResetModel();
    endResetModel();
  }
  // Repaints a single row and keeps the selection and scroll position, unlike reset(). Rows
  // outside the model are ignored.
  void rowChanged(int row) {
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row), index(row));
  }

 private:
  ResultList& list_;
};

class CopiesModel : public QAbstractListModel {
 public:
  CopiesModel(ResultList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    // The group is looked up on every call, so the rows follow the list's current group; with no
    // current group there are no rows.
    const auto g = list_.currentGroup();
    return g ? static_cast<int>(g->listAll.size()) : 0;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto g = list_.currentGroup();
    if (!g || !index.isValid() || static_cast<size_t>(index.row()) >= g->listAll.size()) return {};
    const auto& c = *g->listAll[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return platform::ui::displayPath(c.urlFile);
    if (role == Qt::ToolTipRole) return platform::ui::displayPath(c.urlFile);
    if (role == Qt::SizeHintRole) return QSize(200, sameListRow::kHeight);
    return {};
  }
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  ResultList& list_;
};

// Fills the one cell of its kind for each row and renders it in place.
template <typename Cell>
class CellDelegate : public QStyledItemDelegate {
 public:
  // The cell has no parent widget, so the delegate owns it and deletes it in its destructor.
  CellDelegate(ResultList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list), cell_(new Cell) {
    cell_->setAttribute(Qt::WA_DontShowOnScreen);
  }
  ~CellDelegate() override { delete cell_; }
  // The shared cell is filled for this row and grabbed as a pixmap, which is drawn at the row's
  // place. Nothing of a row stays in the cell for the next one, so whatever a row shows has to be
  // set by fill().
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    Cell* cell = prepared(option.rect.size(), index.row());
    painter->drawPixmap(option.rect.topLeft(), cell->grab());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, Cell::kHeight}; }
  // Sizes and fills the shared cell for one row. Painting and hit testing both come through here,
  // so the rectangles tested against the mouse match what was drawn. The returned pointer is
  // always the same cell: read what you need before the next call refills it.
  Cell* prepared(const QSize& size, int row) const {
    // The resize comes only when the size differs, as rows of equal size would otherwise lay the
    // cell out again for nothing.
    if (cell_->size() != size) cell_->resize(size);
    cell_->fill(list_, row);
    return cell_;
  }

 private:
  ResultList& list_;
  Cell* cell_;
};

using GroupDelegate = CellDelegate<duplicateListRow>;
using CopyDelegate = CellDelegate<sameListRow>;

namespace {

// The platform's three-state box cycles on → off → mixed → on; the result
// list reads the state it moved to.
class GroupCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Qt calls this for a user's click before it emits clicked(), so the handler connected to
  // clicked() already sees the new state. Calls to setCheckState() from code do not pass through
  // here.
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Checked: setCheckState(Qt::Unchecked); break;
      case Qt::Unchecked: setCheckState(Qt::PartiallyChecked); break;
      case Qt::PartiallyChecked: setCheckState(Qt::Checked); break;
    }
  }
};

ResultObserver::CheckState toState(Qt::CheckState s) {
  switch (s) {
    case Qt::Checked: return ResultObserver::CheckState::On;
    case Qt::PartiallyChecked: return ResultObserver::CheckState::Mixed;
    default: return ResultObserver::CheckState::Off;
  }
}

// Common setup of both lists. Uniform item sizes let the view measure one row and use it for the
// rest, which keeps long results fast but requires that all rows of a list have the same height.
QListView* makeList(QWidget* parent, int tag) {
  auto* v = new QListView(parent);
  v->setProperty("tag", tag);
  v->setUniformItemSizes(true);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setFrameShape(QFrame::NoFrame);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setMouseTracking(true);
  QPalette pal = v->palette();
  pal.setColor(QPalette::Base, Qt::white);  // under the light row artwork
  v->setPalette(pal);
  return v;
}

// Titles are stored untranslated and only marked for translation; tr() looks them up when the
// button is built, since a constant table cannot hold translated text.
struct KindButton {
  int64_t tag;
  const char* title;
  const char* icon;
};
// The order here is the order of the buttons from left to right. For each icon name, the same name
// with "_white" is used while the button is checked.
constexpr KindButton kKinds[] = {
    {engine::kKindAll, QT_TRANSLATE_NOOP("review::resultView", "All"), "icn_all"},
    {engine::kKindFolder, QT_TRANSLATE_NOOP("review::resultView", "Folders"), "icn_folder"},
    {engine::kKindArchive, QT_TRANSLATE_NOOP("review::resultView", "Archives"), "icn_archive"},
    {engine::kKindText, QT_TRANSLATE_NOOP("review::resultView", "Text"), "icn_text"},
    {engine::kKindPhoto, QT_TRANSLATE_NOOP("review::resultView", "Photos"), "icn_photo"},
    {engine::kKindMedia, QT_TRANSLATE_NOOP("review::resultView", "Media"), "icn_media"},
    {engine::kKindOther, QT_TRANSLATE_NOOP("review::resultView", "Other"), "icn_other"},
};

struct SortItem {
  int64_t tag;
  const char* title;
};
// The order matters: showSortMenuTitle() indexes the first five entries by position, and the menu
// puts its separator before kAscending. A new sort key therefore has to go before kAscending, and
// the limit of five has to grow with it.
constexpr SortItem kSortItems[] = {
    {kSortName, QT_TRANSLATE_NOOP("review::resultView", "Name")},
    {kSortTotalSize, QT_TRANSLATE_NOOP("review::resultView", "Total Size")},
    {kSortCopies, QT_TRANSLATE_NOOP("review::resultView", "Number of Copies")},
    {kSortKind, QT_TRANSLATE_NOOP("review::resultView", "Kind")},
    {kSortSelected, QT_TRANSLATE_NOOP("review::resultView", "Selected Copies")},
    {kAscending, QT_TRANSLATE_NOOP("review::resultView", "Ascending")},
    {kDescending, QT_TRANSLATE_NOOP("review::resultView", "Descending")},
};

}  // namespace

// Starts at the first group and its first copy. The order of the steps counts: the lists must
// exist before they go on the stack, and the notes before displayChanges(), which writes to them.
// The constructor does not register the screen as the list's observer.
resultView::resultView(ResultList& list, QWidget* parent) : QWidget(parent), list_(list) {
  setObjectName(QStringLiteral("resultView"));
  list_.selectedMain = 0;
  list_.rowSubSave = 0;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  buildTopBar(outer);
  buildLists();
  stack_ = new QStackedWidget(this);
  notfoundText = new QLabel(tr("No duplicates match the chosen kind or search."), this);
  notfoundText->setAlignment(Qt::AlignCenter);
  QFont big = notfoundText->font();
  big.setPointSizeF(big.pointSizeF() * 1.2);
  notfoundText->setFont(big);
  notfoundText->setForegroundRole(QPalette::PlaceholderText);
  stack_->addWidget(DisplayView);
  stack_->addWidget(notfoundText);
  outer->addWidget(stack_, 1);
  notes = new ResultsNotes(this);
  outer->addWidget(notes);
  displayChanges();
}

// Only its own registration is removed; if another screen has taken over as observer, that one
// stays.
resultView::~resultView() {
  // The model outlives the screen: it must not call a screen that is gone.
  if (list_.observer() == this) list_.setObserver(nullptr);
}

// Builds the kind buttons and the search field. Both only pass the user's choice to the list; the
// shown groups change when the list calls back.
void resultView::buildTopBar(QVBoxLayout* outer) {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("resultTopBar"));
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(10, 8, 10, 8);
  h->setSpacing(6);
  filterBox = new QWidget(bar);
  filterBox->setObjectName(QStringLiteral("filterBox"));
  filterBox->setStyleSheet(QStringLiteral(
      "QToolButton { border: 1px solid transparent; border-radius: 6px; padding: 3px 8px; }"
      "QToolButton:hover { background: palette(midlight); }"
      "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
  auto* kinds = new QHBoxLayout(filterBox);
  kinds->setContentsMargins(0, 0, 0, 0);
  kinds->setSpacing(2);
  for (const KindButton& k : kKinds) {
    auto* b = new QToolButton(filterBox);
    b->setText(tr(k.title));
    QIcon icon = resources::image(QString::fromLatin1(k.icon));
    // The On state of the icon is the white variant, which shows on the highlight colour of a
    // checked button.
    icon.addFile(resources::imagePath(QString::fromLatin1(k.icon) + QStringLiteral("_white")), QSize(), QIcon::Normal, QIcon::On);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    b->setProperty("tag", QVariant::fromValue<qlonglong>(k.tag));
    b->setChecked(k.tag == static_cast<int64_t>(list_.typefilter));
    // A click has already toggled the button by the time this runs. When the list returns false,
    // the button is checked again, so that clicking the kind already in use cannot leave it
    // unchecked.
    connect(b, &QToolButton::clicked, this, [this, b, tag = k.tag] {
      if (!list_.filterUsingTypeAction(tag)) b->setChecked(true);
    });
    kinds->addWidget(b);
  }
  h->addWidget(filterBox);
  h->addStretch(1);
  searchfieldDuplicate = new QLineEdit(bar);
  searchfieldDuplicate->setPlaceholderText(tr("Search paths"));
  searchfieldDuplicate->setClearButtonEnabled(true);
  searchfieldDuplicate->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
  searchfieldDuplicate->setMinimumWidth(100);
  searchfieldDuplicate->setMaximumWidth(260);
  searchfieldDuplicate->setAccessibleName(tr("Search"));
  h->addWidget(searchfieldDuplicate);
  // Each edit restarts this timer, so the search waits for a pause in typing: three letters typed
  // 100 ms apart cause one search, 150 ms after the last.
  searchTimer_ = new QTimer(this);
  searchTimer_->setSingleShot(true);
  searchTimer_->setInterval(150);
  connect(searchTimer_, &QTimer::timeout, this, &resultView::searchFilterAction);
  connect(searchfieldDuplicate, &QLineEdit::textEdited, searchTimer_, qOverload<>(&QTimer::start));
  // Return searches at once; searchFilterAction() stops the timer, so the same text is not
  // searched again by a pending timeout.
  connect(searchfieldDuplicate, &QLineEdit::returnPressed, this, &resultView::searchFilterAction);
  // The clear button changes the text without an edit.
  connect(searchfieldDuplicate, &QLineEdit::textChanged, this, [this](const QString& t) {
    // The check of searchText skips the call when no search is in force.
    if (t.isEmpty() && !list_.searchText.empty()) searchFilterAction();
  });
  outer->addWidget(bar);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
}

// Builds the left pane with the groups and the right pane with the copies above the preview. Each
// model is set on its list before the selection handlers are connected at the end, because
// setModel() gives the view a new selection model and a connection made earlier would stay with
// the old one.
void resultView::buildLists() {
  DisplayView = new QSplitter(Qt::Horizontal, this);
  DisplayView->setChildrenCollapsible(false);

  // Left: sort, the groups, the rules over all groups.
  auto* left = new QWidget(DisplayView);
  auto* lv = new QVBoxLayout(left);
  lv->setContentsMargins(0, 0, 0, 0);
  lv->setSpacing(0);
  auto* sortRow = new QHBoxLayout;
  sortRow->setContentsMargins(10, 6, 10, 6);
  auto* sortLabel = new QLabel(tr("Sort by"), left);
  sortLabel->setForegroundRole(QPalette::PlaceholderText);
  sortingButton = new QPushButton(left);
  sortingButton->setFlat(true);
  sortMenu = new QMenu(sortingButton);
  for (const SortItem& s : kSortItems) {
    // Separates the sort keys from the two directions, which are checked independently of them.
    if (s.tag == kAscending) sortMenu->addSeparator();
    QAction* a = sortMenu->addAction(tr(s.title));
    a->setCheckable(true);
    a->setData(QVariant::fromValue<qlonglong>(s.tag));
    // The list does the sorting; the check marks are put right by showSortMenuStates(), not by the
    // action's own toggle.
    connect(a, &QAction::triggered, this, [this, tag = s.tag] { list_.sortDuplicatesFor(tag); });
  }
  sortingButton->setMenu(sortMenu);
  sortRow->addWidget(sortLabel);
  sortRow->addWidget(sortingButton);
  sortRow->addStretch(1);
  lv->addLayout(sortRow);
  duplicateListMain = makeList(left, 2);
  duplicateListMain->setAccessibleName(tr("Duplicate groups"));
  groupsModel_ = new GroupsModel(list_, this);
  duplicateListMain->setModel(groupsModel_);
  // groupCellFor() casts the item delegate back to GroupDelegate without a check, so a different
  // delegate here needs a change there too. The same holds for CopyDelegate and the copy
  // rectangles.
  duplicateListMain->setItemDelegate(new GroupDelegate(list_, duplicateListMain));
  lv->addWidget(duplicateListMain, 1);
  auto* rules = new QHBoxLayout;
  rules->setContentsMargins(8, 6, 8, 8);
  autoSelectBTN = new QPushButton(tr("Auto Select"), left);
  autoSelectMenu = new QMenu(autoSelectBTN);
  for (const char* title : {QT_TR_NOOP("keep Newest"), QT_TR_NOOP("keep Oldest")}) {
    QAction* a = autoSelectMenu->addAction(tr(title));
    // True asks the list to keep the newest copy, false the oldest.
    connect(a, &QAction::triggered, this, [this, a] { list_.AutoSelectAction(a->text() == tr("keep Newest")); });
  }
  autoSelectMenu->addSeparator();
  addKeepRuleItems(autoSelectMenu, list_, this);
  autoSelectBTN->setMenu(autoSelectMenu);
  autoSelectBTN->setToolTip(tr("Select every copy but one in each shown group"));
  deselectAllBtn = new QPushButton(tr("Deselect All"), left);
  connect(deselectAllBtn, &QPushButton::clicked, this, [this] { list_.deselectAll(); });
  rules->addWidget(autoSelectBTN);
  rules->addWidget(deselectAllBtn);
  rules->addStretch(1);
  lv->addLayout(rules);

  // Right: the copies of the current group over the preview.
  auto* right = new QSplitter(Qt::Vertical, DisplayView);
  right->setChildrenCollapsible(false);
  auto* copiesPane = new QWidget(right);
  auto* cv = new QVBoxLayout(copiesPane);
  cv->setContentsMargins(0, 0, 0, 0);
  cv->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(12, 6, 12, 6);
  head->setSpacing(6);
  checkBoxAllDuplicates = new GroupCheckBox(tr("All copies"), copiesPane);
  checkBoxAllDuplicates->setTristate(true);
  checkBoxAllDuplicates->setToolTip(tr("Select or deselect every copy of this group"));
  // clicked() comes from the user only. With a signal that also fires for changes made in code,
  // setGroupCheckBox() would send the list's own state back to it as a new command.
  connect(checkBoxAllDuplicates, &QCheckBox::clicked, this,
          [this] { list_.checkBoxActionMain(toState(checkBoxAllDuplicates->checkState())); });
  head->addWidget(checkBoxAllDuplicates);
  head->addSpacing(8);
  auto* segments = new QWidget(copiesPane);
  segments->setObjectName(QStringLiteral("keepSegments"));
  segments->setStyleSheet(QStringLiteral(
      "QToolButton { border: 1px solid palette(mid); padding: 2px 10px; background: palette(button); }"
      "QToolButton:pressed { background: palette(midlight); }"
      "QToolButton#seg0 { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }"
      "QToolButton#seg2 { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }"
      "QToolButton#seg1, QToolButton#seg2 { border-left: none; }"));
  auto* sh = new QHBoxLayout(segments);
  sh->setContentsMargins(0, 0, 0, 0);
  sh->setSpacing(0);
  const QString segTitles[] = {tr("None"), tr("Keep Newest"), tr("Keep Oldest")};
  const QString segTips[] = {tr("Deselect every copy of this group"), tr("Select all copies but the newest"),
                             tr("Select all copies but the oldest")};
  // The index is both the part of the object name that the style sheet uses for rounded ends and
  // the value given to keepSegmentAction(): 0 for none, 1 for newest, 2 for oldest. The titles and
  // tips must keep that order.
  for (int i = 0; i < 3; ++i) {
    keepSegment[i] = new QToolButton(segments);
    keepSegment[i]->setObjectName(QStringLiteral("seg%1").arg(i));
    keepSegment[i]->setText(segTitles[i]);
    keepSegment[i]->setToolTip(segTips[i]);
    connect(keepSegment[i], &QToolButton::clicked, this, [this, i] { list_.keepSegmentAction(i); });
    sh->addWidget(keepSegment[i]);
  }
  head->addWidget(segments);
  head->addStretch(1);
  detailsAll = new QLabel(copiesPane);
  detailsAll->setForegroundRole(QPalette::PlaceholderText);
  head->addWidget(detailsAll);
  cv->addLayout(head);
  sameList = makeList(copiesPane, 3);
  sameList->setAccessibleName(tr("Copies"));
  copiesModel_ = new CopiesModel(list_, this);
  sameList->setModel(copiesModel_);
  sameList->setItemDelegate(new CopyDelegate(list_, sameList));
  // Mouse events of a list arrive at its viewport and key events at the list itself, so the filter
  // goes on both. The groups list needs it for keys only.
  sameList->viewport()->installEventFilter(this);
  sameList->installEventFilter(this);
  duplicateListMain->installEventFilter(this);
  sameList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(sameList, &QListView::customContextMenuRequested, this, &resultView::showCopyContextMenu);
  cv->addWidget(sameList, 1);

  viewPreview = new QWidget(right);
  viewPreview->setObjectName(QStringLiteral("viewPreview"));
  auto* pv = new QVBoxLayout(viewPreview);
  pv->setContentsMargins(12, 6, 12, 12);
  pv->setSpacing(4);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(6);
  selectedFileImage = new QLabel(viewPreview);
  selectedFileImage->setFixedSize(18, 18);
  selectedFileName = new QLabel(viewPreview);
  // File names may contain characters that look like markup; plain text shows them as they are.
  selectedFileName->setTextFormat(Qt::PlainText);
  QFont bold = selectedFileName->font();
  bold.setBold(true);
  selectedFileName->setFont(bold);
  // A long name is cut off rather than forcing the pane wider; its tooltip has the full path.
  selectedFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  openButton = new QToolButton(viewPreview);
  openButton->setText(tr("Open"));
  openButton->setToolTip(tr("Open with the default application"));
  revealButton = new QToolButton(viewPreview);
  revealButton->setText(tr("Show in File Manager"));
  revealButton->setIcon(resources::image(QStringLiteral("reveal")));
  revealButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // rowSubSave is read at the click, so the button acts on the copy that is current then.
  connect(openButton, &QToolButton::clicked, this, [this] { openFile(list_.rowSubSave); });
  connect(revealButton, &QToolButton::clicked, this, [this] { revealFileInFinder(list_.rowSubSave); });
  nameRow->addWidget(selectedFileImage);
  nameRow->addWidget(selectedFileName, 1);
  nameRow->addWidget(openButton);
  nameRow->addWidget(revealButton);
  pv->addLayout(nameRow);
  quicklookview = new platform::ui::PreviewView(viewPreview);
  pv->addWidget(quicklookview, 1);

  right->addWidget(copiesPane);
  right->addWidget(viewPreview);
  // Each part of the stacked split stays at least 200 high.
  copiesPane->setMinimumHeight(200);
  viewPreview->setMinimumHeight(200);
  // Extra height is shared 2 to 3 between copies and preview: of 500 spare pixels the preview gets
  // about 300.
  right->setStretchFactor(0, 2);
  right->setStretchFactor(1, 3);
  DisplayView->addWidget(left);
  DisplayView->addWidget(right);
  // The groups keep at least 250, the copies and preview at least 550.
  left->setMinimumWidth(250);
  right->setMinimumWidth(550);
  DisplayView->setStretchFactor(0, 2);
  DisplayView->setStretchFactor(1, 3);

  // A thumbnail that becomes ready repaints the visible group rows, which then fill their cells
  // again. The signal is not tied to a row here, so the whole viewport is updated.
  connect(&platform::ui::ThumbnailCache::shared(), &platform::ui::ThumbnailCache::thumbnailReady, duplicateListMain->viewport(),
          qOverload<>(&QWidget::update));
  connect(duplicateListMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { onGroupCurrentChanged(current.row()); });
  connect(sameList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { onCopyCurrentChanged(current.row()); });
}

// --- screen calls of the result list ---

void resultView::displayChanges() {
  const bool empty = list_.state().duplicateDisplayArray.empty();
  // The cast gives both branches of the conditional one type, since a label and a splitter do not
  // convert to each other.
  stack_->setCurrentWidget(empty ? static_cast<QWidget*>(notfoundText) : DisplayView);
  for (QWidget* w : std::initializer_list<QWidget*>{sortingButton, autoSelectBTN, deselectAllBtn, checkBoxAllDuplicates,
                                                    keepSegment[0], keepSegment[1], keepSegment[2]})
    w->setEnabled(!empty);
  notes->setGroups(list_.state().duplicateMainArray);
  if (empty) {
    detailsAll->clear();
    selectedFileName->clear();
    selectedFileImage->clear();
    // The hidden pane lets go of its item rather than list the root folder.
    quicklookview->setPath(std::string());
    previewedRow_ = -1;
    copiesModel_->reset();
  }
}

// The reset clears the view's current row, which is not a choice of the user, hence syncing_. The
// row has to be selected again afterwards with selectGroupRowInTable().
void resultView::reloadGroups() {
  syncing_ = true;
  groupsModel_->reset();
  syncing_ = false;
  displayChanges();
}

// Row 0 is brought to the very top; other rows scroll only as far as needed to be visible. A row
// outside the model does nothing.
void resultView::scrollGroupsTo(int64_t row) {
  const QModelIndex index = groupsModel_->index(static_cast<int>(row));
  if (index.isValid())
    duplicateListMain->scrollTo(index, row == 0 ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

void resultView::reloadGroupRow(int64_t row) { groupsModel_->rowChanged(static_cast<int>(row)); }

// Moves the highlight on the list's behalf. Without syncing_ the view's signal would reach
// onGroupCurrentChanged() and call selectGroupRow() again for a change the list itself asked for.
void resultView::selectGroupRowInTable(int64_t row) {
  const QModelIndex index = groupsModel_->index(static_cast<int>(row));
  if (!index.isValid()) return;
  syncing_ = true;
  duplicateListMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
}

// Repaints the row that gains the highlight and the one that loses it. A previous row of -1, or
// one that no longer exists, gives an invalid index and is skipped.
void resultView::redrawGroupRows(int64_t row, int64_t previous) {
  for (int64_t r : {row, previous}) {
    const QModelIndex index = groupsModel_->index(static_cast<int>(r));
    if (index.isValid()) duplicateListMain->update(index);
  }
}

// Shows the copies of a newly current group. The list must set rowSubSave before this call: if it
// lies beyond the new group's copies, selectCopyRow() returns early and the old details stay.
void resultView::reloadCopies() {
  syncing_ = true;
  copiesModel_->reset();
  syncing_ = false;
  previewedRow_ = -1;
  // The details follow the current group at once: its first copy shows.
  if (list_.currentGroup()) selectCopyRow(list_.rowSubSave);
}

void resultView::scrollCopiesToTop() { sameList->scrollToTop(); }

void resultView::setGroupCheckBox(CheckState state) {
  checkBoxAllDuplicates->setCheckState(state == CheckState::On      ? Qt::Checked
                                       : state == CheckState::Mixed ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked);
}

// Only the five sort keys are titles for the button: 0 gives "Name" and 4 "Selected Copies", while
// 5 and 6 would be the directions and are ignored.
void resultView::showSortMenuTitle(int64_t titleIndex) {
  if (titleIndex >= 0 && titleIndex < 5) sortingButton->setText(tr(kSortItems[titleIndex].title));
}

// Two items end up checked, one key and one direction.
void resultView::showSortMenuStates(int64_t typesort, int64_t typesortorder) {
  for (QAction* a : sortMenu->actions()) {
    if (a->isSeparator()) continue;
    const qlonglong tag = a->data().toLongLong();
    a->setChecked(tag == typesort || tag == typesortorder);
  }
}

// The buttons are not in an exclusive group, so this loop is what leaves just one checked.
// setChecked() does not emit clicked(), so no new filter request results.
void resultView::showKindFilter(int64_t tag) {
  for (auto* b : filterBox->findChildren<QToolButton*>()) b->setChecked(b->property("tag").toLongLong() == tag);
}

void resultView::setToolbarState(int state) { emit toolbarStateChanged(state); }

// Empties the field without starting a search. The pending timer is stopped, and signals are
// blocked because the textChanged handler would otherwise search while the list still holds a
// search text.
void resultView::clearSearchField() {
  searchTimer_->stop();
  const QSignalBlocker block(searchfieldDuplicate);
  searchfieldDuplicate->clear();
}

void resultView::searchFilterAction() {
  searchTimer_->stop();
  list_.searchFilterAction(searchfieldDuplicate->text().toStdString());
}

// --- copies ---

void resultView::onGroupCurrentChanged(int row) {
  if (syncing_ || row < 0) return;
  list_.selectGroupRow(row);
}

void resultView::onCopyCurrentChanged(int row) {
  if (syncing_ || row < 0) return;
  selectCopyRow(row);
}

// Makes one copy current and updates the highlight, totals, file name and preview. It is reached
// from the user's move in the list and from reloadCopies(), and does nothing without a group or
// with a row out of range.
void resultView::selectCopyRow(int64_t row) {
  const auto group = list_.currentGroup();
  if (!group || row < 0 || static_cast<size_t>(row) >= group->listAll.size()) return;
  const int64_t previous = list_.rowSubSave;
  // The new row is stored before the repaint, since the cells are filled from the list; both the
  // old and the new row need one for the highlight to move.
  list_.rowSubSave = row;
  for (int64_t r : {row, previous}) sameList->update(copiesModel_->index(static_cast<int>(r)));
  const auto n = static_cast<int64_t>(group->listAll.size());
  // The total covers every copy, the one to keep included: three copies with a sizeFile of 1000
  // give 3000, formatted by convertNumberToString().
  detailsAll->setText(tr("%1 items, %2").arg(n).arg(QString::fromStdString(convertNumberToString(group->sizeFile * n))));
  const std::string& path = group->listAll[static_cast<size_t>(row)]->urlFile;
  selectedFileImage->setPixmap(platform::ui::getLocalIconFor(path, 18));
  selectedFileName->setText(platform::ui::displayPath(platform::lastPathComponent(path)));
  selectedFileName->setToolTip(platform::ui::displayPath(path));
  quicklookview->setPath(path);
  previewedRow_ = row;
  const QModelIndex index = copiesModel_->index(static_cast<int>(row));
  // After a user's move the view is already on this row and nothing is left to do. After a reset
  // it has no current row, so it is set here, with syncing_ keeping onCopyCurrentChanged() from
  // calling back into this method.
  if (sameList->currentIndex() != index) {
    syncing_ = true;
    sameList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
  }
}

void resultView::revealFileInFinder(int64_t row) {
  const auto group = list_.currentGroup();
  if (!group || row < 0 || static_cast<size_t>(row) >= group->listAll.size()) return;
  platform::ui::activateFileViewerSelectingURLs(group->listAll[static_cast<size_t>(row)]->urlFile);
}

void resultView::openFile(int64_t row) {
  const auto group = list_.currentGroup();
  if (!group || row < 0 || static_cast<size_t>(row) >= group->listAll.size()) return;
  platform::ui::openInExternalDefaultApp(group->listAll[static_cast<size_t>(row)]->urlFile);
}

// The checkbox's place in viewport coordinates. The cell's own geometry starts at 0,0, so it is
// shifted by the row's corner: in an unscrolled list row 2 starts at 2 × 48 = 96, and a box at y
// 14 in the cell lies at y 110.
QRect resultView::copyCheckBoxRect(int64_t row) const {
  const QRect r = sameList->visualRect(copiesModel_->index(static_cast<int>(row)));
  auto* d = static_cast<CopyDelegate*>(sameList->itemDelegate());
  return d->prepared(r.size(), static_cast<int>(row))->checkBox->geometry().translated(r.topLeft());
}

QRect resultView::copyRevealRect(int64_t row) const {
  const QRect r = sameList->visualRect(copiesModel_->index(static_cast<int>(row)));
  auto* d = static_cast<CopyDelegate*>(sameList->itemDelegate());
  return d->prepared(r.size(), static_cast<int>(row))->revealButton->geometry().translated(r.topLeft());
}

QRect resultView::groupRowRect(int64_t row) const {
  return duplicateListMain->visualRect(groupsModel_->index(static_cast<int>(row)));
}

// Gives the shared group cell filled for a row, at the row's real size or, if the row has no
// rectangle, at 300 by 56. Its content lasts until the next row is painted or asked for.
duplicateListRow* resultView::groupCellFor(int64_t row) {
  const QRect r = groupRowRect(row);
  auto* d = static_cast<GroupDelegate*>(duplicateListMain->itemDelegate());
  return d->prepared(r.isValid() ? r.size() : QSize(300, duplicateListRow::kHeight), static_cast<int>(row));
}

// The controls in a row are only painted, so a click is matched against their rectangles. A click
// elsewhere in the row does nothing here; the view itself moves the current row.
void resultView::copyClicked(const QPoint& pos) {
  const QModelIndex index = sameList->indexAt(pos);
  if (!index.isValid()) return;
  // Four extra pixels on each side make the box easier to hit: a 16 by 16 box answers on 24 by 24.
  if (copyCheckBoxRect(index.row()).adjusted(-4, -4, 4, 4).contains(pos)) list_.checkBoxActionFromTableRow(index.row());
  else if (copyRevealRect(index.row()).contains(pos)) revealFileInFinder(index.row());
  // CopiesModel has no signal for a single changed row, so the viewport is repainted directly to
  // show the new check mark.
  sameList->viewport()->update();
}

void resultView::showCopyContextMenu(const QPoint& pos) {
  const QModelIndex index = sameList->indexAt(pos);
  if (!index.isValid()) return;
  const int row = index.row();
  QMenu menu(this);
  menu.addAction(tr("Open"), this, [this, row] { openFile(row); });
  menu.addAction(tr("Show in File Manager"), this, [this, row] { revealFileInFinder(row); });
  menu.addSeparator();
  const auto group = list_.currentGroup();
  // The state is read as the menu opens and decides the wording only; both wordings run the same
  // list call.
  const bool selected = group && list_.isSelected(*group->listAll[static_cast<size_t>(row)]);
  menu.addAction(selected ? tr("Keep This Copy") : tr("Select for Removal"), this,
                 [this, row] { list_.checkBoxActionFromTableRow(row); });
  // For a list view the requested position is in viewport coordinates, so the viewport does the
  // mapping to the screen.
  menu.exec(sameList->viewport()->mapToGlobal(pos));
}

// Handles mouse clicks on the copies and the keys that link the two lists. Returning true ends the
// event here; anything else goes on to the view as usual.
bool resultView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sameList->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* m = static_cast<QMouseEvent*>(event);
      // The release is not consumed, so the view can still finish its own press and release
      // handling.
      if (m->button() == Qt::LeftButton) copyClicked(m->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      auto* m = static_cast<QMouseEvent*>(event);
      const QModelIndex index = sameList->indexAt(m->position().toPoint());
      // A double click opens the copy, except on the checkbox, where two quick clicks are meant
      // for the box.
      if (index.isValid() && !copyCheckBoxRect(index.row()).contains(m->position().toPoint())) openFile(index.row());
      return true;
    }
  } else if (watched == duplicateListMain && event->type() == QEvent::KeyPress) {
    // Up and down move through the groups, right goes on to their copies.
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Right && list_.currentGroup()) {
      sameList->setFocus(Qt::TabFocusReason);
      return true;
    }
    // Space in the groups list acts on the current copy, not on the whole group. Consuming the key
    // keeps the view from using it for its own selection.
    if (k->key() == Qt::Key_Space && list_.currentGroup()) {
      list_.checkBoxActionFromTableRow(list_.rowSubSave);
      sameList->viewport()->update();
      return true;
    }
  } else if (watched == sameList && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Left) {
      duplicateListMain->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (k->key() == Qt::Key_Space && list_.currentGroup()) {
      list_.checkBoxActionFromTableRow(list_.rowSubSave);
      sameList->viewport()->update();
      return true;
    }
    // The key opens the copy whose details are shown, since rowSubSave follows the list's current
    // row.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      openFile(list_.rowSubSave);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace review
