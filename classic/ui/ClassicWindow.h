#pragma once
// The classic window: the menu-driven flow's folder screen and result screen
// (type list, group list, entry list, preview pane), its toolbar and status
// line, the status popover, the photo-library choice, and the review window
// and completion panel on the classic selection. It owns the classic flow's
// own scan state, so the main flow's results are never touched.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "classic/ClassicModel.h"
#include "classic/ClassicScanner.h"
#include "engine/ScanSettings.h"
#include "engine/ScanState.h"
#include "removal/Remover.h"
#include "review/ResultList.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QDialog;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace platform::ui {
class PreviewView;
}

namespace platform::ui {
class MainThread;
}

namespace classic::ui {

class StatusWindow;
class QuickLookWindow;
class congoPanel;
class pathDisplay;
class GroupListModel;
class SlideContainer;

class ClassicWindow : public QMainWindow,
                      public ClassicHost,
                      public ClassicObserver,
                      public removal::RemovalHost {
  Q_OBJECT
 public:
  ClassicWindow(engine::ScanSettings& settings, platform::UserDefaults& defaults, QWidget* parent = nullptr);
  ~ClassicWindow() override;

  // --- the core objects, for the shell and tests ---
  engine::ScanState& scanState() { return state_; }
  ClassicModel& model() { return model_; }
  ClassicScanner& scanner() { return *scanner_; }
  removal::Remover& remover() { return *remover_; }
  StatusWindow* statusWindow() const { return status_; }
  QuickLookWindow* quickLookWindow() const { return quickLook_; }
  congoPanel* completionPanel() const;
  QDialog* photoLibraryAlert() const;
  QWidget* reviewWindow() const;
  bool isMainScreen() const { return isMainScreen_; }
  QString bottomStatusText() const;

  // Toolbar items, named as the flow names them.
  QToolButton* _Add = nullptr;
  QToolButton* _scan = nullptr;
  QToolButton* _showDuplicate = nullptr;
  QToolButton* _iPhoto = nullptr;
  QToolButton* _Remove = nullptr;
  QToolButton* ResetNewScanBTN = nullptr;
  QToolButton* StatusWindowBTN = nullptr;
  QLineEdit* _searchALL = nullptr;
  QPushButton* Select_Duplicate_ = nullptr;
  QPushButton* deselect_All = nullptr;
  QPushButton* btnSortItem_ = nullptr;
  QMenu* select_menu = nullptr;
  QListWidget* foldersScrollview = nullptr;
  QListWidget* tableItemlist = nullptr;
  QListView* baseFileList = nullptr;
  QListWidget* duplicateFileList = nullptr;
  QButtonGroup* SegmentKeep = nullptr;
  platform::ui::PreviewView* quicklookview = nullptr;
  pathDisplay* pathControl = nullptr;
  QLabel* sizeField = nullptr;

  // Menu validation for the classic items: tags 10-14 and 20-23, and the
  // result lists' context items (any other tag).
  bool validateMenuItem(int tag, bool isSetAsOriginal) const;
  // The status line shows "Add or Drag Files and Folders".
  bool showsStartHint() const;
  // The classic figures for the completion log lines.
  std::string classicSizeText() const;
  int64_t classicDuplicateCount() const;

  // Items listed on the folder screen (mainArray), adding without a panel.
  void addItems(const std::vector<std::string>& paths, int row = -1);
  void SetToolBarBTNFor(const std::string& state) override;
  void setViewsFor(const std::string& screen);

 public slots:
  // Menu commands that start or drive this flow.
  void scanUserAdded();       // Scan
  void ScanIphotoPictures();  // Scan a photo library
  void SelectAllDuplicate();  // Select all
  void ShowSelected();        // Show selected: the review window on the classic selection
  void NewScanBack();         // New scan
  void openPanelForAddFolder();
  void showDuplicatelist();
  void showStatusWindow();
  void AddAllInDuplicateList();
  void DeselectAllFromDuplicateList();
  void QuickLookIn(const std::string& path);
  void SetAsOriginal();
  void Findfile();  // the search field takes the focus

 signals:
  void scanFinished(bool foundGroups);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // ClassicHost
  void runOnMainThread(const std::function<void()>& step) override;
  void postToMainThread(std::function<void()> step) override;
  void setStatusButtonEnabled(bool on) override;
  void startRefreshTimer() override;
  bool stopRefreshTimer() override;
  void setFlo(bool on) override;
  void setScanningAnimated() override;
  void setINFIProcessBarShow(bool hidden) override;
  void setINFIProcessBarHide(bool hidden) override;
  void statusSet() override;
  void closein() override;
  void folderListCleared() override;
  void scanFoundNothing(const std::string& statusLine) override;
  void scanFoundGroups() override;
  void setUserNotification(const std::string& title, const std::string& subtitle,
                           const std::string& informativeText) override;
  // ClassicObserver
  void reloadTypeList() override;
  void reloadTypeRow(int64_t row) override;
  void reloadGroups() override;
  void scrollGroupsToTop() override;
  void reloadGroupRow(int64_t row) override;
  void selectGroupRowInTable(int64_t row) override;
  void reloadEntries() override;
  void showListState(bool hasGroups) override;
  void setSelectEnabled(bool on) override;
  void setRemoveEnabled(bool on) override;
  void setBottomStatus(const std::string& text) override;
  void showSortTitle(const std::string& title) override;
  bool askSelectAll(bool& dontShowAgain) override;
  // RemovalHost
  void endSheet() override;
  void allDuplicatesRemoved() override;
  void rebuildDisplayList() override;
  void setToolbarState(int state) override;
  // The deleting panel says why itself.
  void removalRefused(const std::string&) override {}

  void buildToolbar();
  QWidget* buildMainScreen();
  QWidget* buildResultScreen();
  void reloadFolderList();
  void removeFolderRows(std::vector<int> rows);
  void showEntryInPreview(int64_t row);
  void entryContextMenu(const QPoint& pos);
  void openIPhotoPanel();
  void openOtherLibraryPanel();
  void performiPhotoScan(const std::string& library);
  void afterRemoval();
  void closeCongoWindow();
  void rescan();

  engine::ScanSettings& settings_;
  platform::UserDefaults& defaults_;
  engine::ScanState state_;
  ClassicModel model_;
  std::unique_ptr<review::Scheduler> scheduler_;
  std::unique_ptr<ClassicScanner> scanner_;
  std::unique_ptr<removal::Remover> remover_;
  platform::ui::MainThread* mainThread_ = nullptr;

  bool isMainScreen_ = true;
  bool removalPending_ = false;
  bool allRemoved_ = false;
  const void* shownOutcomes_ = nullptr;  // the removal run the panel last told of
  SlideContainer* slides_ = nullptr;
  QWidget* mainScreen = nullptr;
  QWidget* ResultScreen = nullptr;
  QLabel* imgdrag = nullptr;
  QLabel* bottomStatus = nullptr;
  QLabel* noItemFound = nullptr;
  QWidget* keepall = nullptr;
  QWidget* Preview = nullptr;
  GroupListModel* groupModel_ = nullptr;
  QTimer refreshStatusTimer;
  StatusWindow* status_ = nullptr;
  QuickLookWindow* quickLook_ = nullptr;
  QPointer<congoPanel> congo_;
  QPointer<QDialog> PhotoLibPkg;
  QPointer<QWidget> deleteingWindow;
  std::string iPhotoFolderURL;
  std::vector<std::string> DragedFileList;
};

}  // namespace classic::ui
