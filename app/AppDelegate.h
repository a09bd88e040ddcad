#pragma once
// The application controller: owns the core objects, the main window and its
// three screens, and drives the screen/toolbar state machine.
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "engine/ScanEngine.h"
#include "engine/ScanSettings.h"
#include "engine/ScanState.h"
#include "platform/UserDefaults.h"
#include "removal/Remover.h"
#include "review/ResultList.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QShortcut;
class QWidget;
class mainView;
class progressView;
namespace classic::ui {
class ClassicWindow;
}
namespace platform::ui {
class MainThread;
}
class toolBarView;

// Menu tags: the validation rules tell items apart by these.
namespace menutag {
inline constexpr int kAlways = 100;      // always enabled (also 200, 300)
inline constexpr int kAlwaysHelp = 200;
inline constexpr int kAlwaysWindow = 300;
inline constexpr int kNewScan = 10;      // classic: follows ResetNewScanBTN
inline constexpr int kAddFolder = 11;    // classic: follows _Add
inline constexpr int kScan = 12;         // classic: follows _scan
inline constexpr int kScanPhotos = 13;   // classic: follows _iPhoto
inline constexpr int kSelectAll = 20;
inline constexpr int kDeselectAll = 21;
inline constexpr int kRemove = 22;       // classic: follows _Remove
inline constexpr int kFind = 23;         // classic: follows _searchALL
// Items of this program beyond the classic set.
inline constexpr int kClassicStatus = 14;  // the classic scan's status popover
inline constexpr int kClassicWindow = 15;  // shows the classic window
inline constexpr int kFullScreen = 30;     // results screen only
inline constexpr int kMainAddFolders = 40; // folder list screen, no scan running
inline constexpr int kMainScanHome = 41;
inline constexpr int kOpenResults = 42;    // no scan running
inline constexpr int kExportResults = 43;  // results screen
inline constexpr int kMainFind = 44;       // results screen: the search field
inline constexpr int kMainNewScan = 45;    // back to the folder list, no scan running
inline constexpr int kMainReview = 46;     // results screen with a selection
inline constexpr int kUndoRemoval = 47;    // a journaled removal can be undone
}  // namespace menutag


class AppDelegate : public QObject,
                    public engine::ScanHost,
                    public removal::RemovalHost {
  Q_OBJECT

 public:
  // The program passes makeSystemUserDefaults(); tests an isolated store.
  explicit AppDelegate(std::unique_ptr<platform::UserDefaults> defaults, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The one controller of the process, for the views.
  static AppDelegate* shared();

  // Start-up: builds the window and its screens, then the initial state;
  // launch() runs both and shows the window.
  void applicationWillFinishLaunching();
  void applicationDidFinishLaunching();
  void launch();
  // Another launch of the program asked for the window.
  void applicationShouldHandleReopen();
  // Stops a running scan and waits for its thread, keeping the GUI thread
  // serving the scan's main-thread steps meanwhile.
  void shutdown();

  // --- screens and toolbar ---
  void makeWindowFor(int64_t n);
  void makeToolbarItem(int64_t n);
  static void setButton(QPushButton* button, bool hidden, bool bordered, bool enable, const QString& image,
                        const QString& text, const QRect& frame);
  void backButtonAction_toolbar();
  void nextButtonAction_toolbar();
  void startOver();
  int64_t typewindow = 0;
  int64_t typetoolbar = 0;

  // --- scan ---
  // The folder list screen's two entry points. False when refused.
  bool StartScan(const std::vector<std::string>& items);
  // Screen 1, toolbar state 2, then StartScan.
  bool beginScan(const std::vector<std::string>& items);
  // The progress screen's Cancel.
  void cancelScan();
  bool isScanRunning() const;
  void setScanningAnimated();
  void setProgressData();
  void setProgressScanning(double fraction);
  void setMainToolBarText();

  // --- menus ---
  bool validateMenuItem(QAction* item) const;
  void validateMenus();  // re-runs validation on every menu item (shortcuts)
  classic::ui::ClassicWindow* classicWindow() const;
  int64_t selRowRightClick = -1;
  void Findfile();
  void AddFolder_Menubar();
  void ScaniPhoto_Menubar();
  void Scan_Menubar();
  void SelectAllDuplicate();
  void DeselectAllDuplicate();
  void ShowSelected();
  void NewScan_Menubar();
  void minimizeToogle();
  void PreferencesbtnAction();
  void showStatusWindow();
  void rateApp();
  void toggleFullScreen();
  void showAbout();
  void removeSelectedFiles();

  // --- owned objects ---
  platform::UserDefaults& defaults() { return *defaults_; }
  engine::ScanSettings& settings() { return settings_; }
  engine::ScanState& scanState() { return state_; }
  engine::ScanEngine& scanEngine() { return *engine_; }
  review::ResultList& resultList() { return *resultList_; }
  removal::Remover& remover() { return *remover_; }

  MainWindow* window() const { return window_; }
  mainView* mainViewObj() const { return mainViewObj_; }
  progressView* progressViewObj() const { return progressViewObj_; }
  QWidget* resultViewObj() const { return resultViewObj_; }
  toolBarView* toolBarViewObj() const { return toolBarViewObj_; }
  QPushButton* backButton() const { return backButton_; }
  QPushButton* nextButton() const { return nextButton_; }
  QWidget* setting() const { return setting_; }
  QWidget* deleteingWindow() const { return deleteingWindow_; }
  QAction* menuAction(int tag) const;  // the first item with this tag
  // The classic menu lives on the classic window, which may go first.
  const std::vector<QPointer<QMenu>>& menus() const { return menus_; }
  QTimer* scanTimer() const { return scanTimer_; }
  QTimer* refreshStatusTimer() const { return refreshStatusTimer_; }

  // engine::ScanHost
  void runOnMainThread(const std::function<void()>& step) override;
  void resetViewState() override;
  void groupingStartNotice() override;
  void stopScanTimer() override;
  void groupingEndNotice() override;
  void completionWillFinish() override;
  void completionDidFinish(bool foundGroups, bool cancelled) override;
  std::string classicSizeText() override;
  int64_t classicDuplicateCount() override;

  // removal::RemovalHost, and the results screen's toolbar state.
  void setToolbarState(int state) override;

  // removal::RemovalHost
  void endSheet() override;
  void allDuplicatesRemoved() override;
  void rebuildDisplayList() override;
  // The deleting panel says why itself.
  void removalRefused(const std::string&) override {}

 signals:
  // Posted after every toolbar change.
  void toolBarText();

 private:
  void buildMenus();
  void connectClassicWindow();
  QAction* addMenuItem(QMenu* menu, const QString& title, int tag, const std::function<void()>& action,
                       const QKeySequence& keys = {});
  QLineEdit* searchField() const;
  void stopTimers();
  void resetProgressTexts();

  std::unique_ptr<platform::UserDefaults> defaults_;
  engine::ScanSettings settings_;
  engine::ScanState state_;
  std::unique_ptr<engine::ScanEngine> engine_;
  std::unique_ptr<review::Scheduler> scheduler_;
  platform::ui::MainThread* mainThread_ = nullptr;
  std::unique_ptr<review::ResultList> resultList_;
  std::unique_ptr<removal::Remover> remover_;

  QPointer<MainWindow> window_;
  QStackedWidget* containtView_ = nullptr;
  mainView* mainViewObj_ = nullptr;
  progressView* progressViewObj_ = nullptr;
  QWidget* resultViewObj_ = nullptr;
  toolBarView* toolBarViewObj_ = nullptr;
  QWidget* backItem_ = nullptr;
  QWidget* nextItem_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QShortcut* returnKey_ = nullptr;
  QShortcut* enterKey_ = nullptr;
  QPointer<QWidget> setting_;
  QPointer<QWidget> deleteingWindow_;
  std::vector<QPointer<QMenu>> menus_;
  QPointer<classic::ui::ClassicWindow> classicWindow_;  // the menu-driven flow's own window
  // A classic command: brings the classic window up, then runs slot (if any) on it.
  void onClassicWindow(void (classic::ui::ClassicWindow::*slot)());

  QTimer* scanTimer_ = nullptr;           // 0.5 s "Scanning." animation
  QTimer* refreshStatusTimer_ = nullptr;  // 0.01 s progress feed
  bool groupingStarted_ = false;
  bool cancelRequested_ = false;
  std::vector<std::string> pendingScan_;  // started once a cancelled scan has ended
  bool hasPendingScan_ = false;
  bool shuttingDown_ = false;
};
