#pragma once
// The results screen: the groups list, the copies of the current group with
// their check boxes, the preview of the current copy, and the controls of the
// result list (kind buttons, search, sort, auto-select, deselect all, group
// check box, keep segments). The model is review::ResultList; the screen
// carries out its ResultObserver calls.
#include <QWidget>
#include <string>

#include "review/ResultList.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace platform::ui {
class PreviewView;
}

namespace review {

class GroupsModel;
class ResultsNotes;
class CopiesModel;
class duplicateListRow;
class sameListRow;

class resultView : public QWidget, public ResultObserver {
  Q_OBJECT
 public:
  resultView(ResultList& list, QWidget* parent = nullptr);
  ~resultView() override;

  // ResultObserver.
  void reloadGroups() override;
  void scrollGroupsTo(int64_t row) override;
  void reloadGroupRow(int64_t row) override;
  void selectGroupRowInTable(int64_t row) override;
  void redrawGroupRows(int64_t row, int64_t previous) override;
  void reloadCopies() override;
  void scrollCopiesToTop() override;
  void setGroupCheckBox(CheckState state) override;
  void showSortMenuTitle(int64_t titleIndex) override;
  void showSortMenuStates(int64_t typesort, int64_t typesortorder) override;
  void showKindFilter(int64_t tag) override;
  void clearSearchField() override;
  // The toolbar is the window's: the state goes out as toolbarStateChanged.
  void setToolbarState(int state) override;

  // Empty or filled state, from the display list.
  void displayChanges();
  // The copies list's row selection: details, icon, name and preview.
  void selectCopyRow(int64_t row);
  // Shows copy `row` of the current group in the file manager.
  void revealFileInFinder(int64_t row);
  void openFile(int64_t row);
  void searchFilterAction();

  ResultList& list() { return list_; }
  // Where a copy row's check box and reveal button are, in the copies list's
  // viewport (for clicks by tests and accessibility tools).
  QRect copyCheckBoxRect(int64_t row) const;
  QRect copyRevealRect(int64_t row) const;
  QRect groupRowRect(int64_t row) const;
  // The group row's cell as drawn (badge width, texts).
  duplicateListRow* groupCellFor(int64_t row);

  // Fields of the screen.
  QWidget* viewPreview = nullptr;
  QCheckBox* checkBoxAllDuplicates = nullptr;
  QSplitter* DisplayView = nullptr;
  QPushButton* autoSelectBTN = nullptr;
  QPushButton* deselectAllBtn = nullptr;
  QLabel* notfoundText = nullptr;
  QListView* duplicateListMain = nullptr;  // tag 2
  QLabel* selectedFileName = nullptr;
  QLabel* detailsAll = nullptr;
  platform::ui::PreviewView* quicklookview = nullptr;
  QListView* sameList = nullptr;  // tag 3
  QLabel* selectedFileImage = nullptr;
  QLineEdit* searchfieldDuplicate = nullptr;
  QWidget* filterBox = nullptr;
  QPushButton* sortingButton = nullptr;
  QMenu* sortMenu = nullptr;
  QMenu* autoSelectMenu = nullptr;
  QToolButton* keepSegment[3] = {nullptr, nullptr, nullptr};
  QToolButton* openButton = nullptr;
  QToolButton* revealButton = nullptr;
  ResultsNotes* notes = nullptr;  // space to free, what the scan left out

 signals:
  void toolbarStateChanged(int state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTopBar(QVBoxLayout* outer);
  void buildLists();
  void onGroupCurrentChanged(int row);
  void onCopyCurrentChanged(int row);
  void copyClicked(const QPoint& viewportPos);
  void showCopyContextMenu(const QPoint& viewportPos);

  ResultList& list_;
  GroupsModel* groupsModel_ = nullptr;
  CopiesModel* copiesModel_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QTimer* searchTimer_ = nullptr;
  bool syncing_ = false;
  int64_t previewedRow_ = -1;
};

}  // namespace review
