// The menu bar, its validation and the window commands.
#include "app/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include "app/RatingPrompt.h"
#include "app/UndoAction.h"
#include "app/ResultsFileActions.h"
#include "app/mainView.h"
#include "platform/ui/MainThread.h"
#include "resources/Images.h"
#include "review/KeepRules.h"

#include "app/preferences/PreferenceWindow.h"
#include "classic/ui/ClassicWindow.h"
#include "removal/ui/AllRemovedAlert.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalSummarySheet.h"
#include "review/ui/GuiScheduler.h"
#include "review/ui/ResultsNotes.h"
#include "review/ui/resultView.h"
#include "Version.h"

// --- menus ---

QAction* AppDelegate::addMenuItem(QMenu* menu, const QString& title, int tag, const std::function<void()>& action,
                                  const QKeySequence& keys) {
  QAction* item = menu->addAction(title);
  // The tag is the item's identity: validateMenuItem chooses its rule by it and menuAction
  // searches for it.
  item->setData(tag);
  if (!keys.isEmpty()) item->setShortcut(keys);
  // The lambda holds its own copy of the action, since the caller's temporary is gone by the time
  // the item is triggered.
  connect(item, &QAction::triggered, this, [action] { action(); });
  return item;
}

void AppDelegate::buildMenus() {
  // The handler captures nothing and looks the controller up at call time, so it does not hold a
  // pointer to a destroyed one. Validation follows because an undo can change whether another is
  // possible.
  removal::setSummaryUndoHandler([](QWidget* over) {
    app::undoLastRemoval(over);
    if (AppDelegate* app = AppDelegate::shared()) app->validateMenus();
  });
  QMenuBar* bar = window_->menuBar();
  using namespace menutag;

  QMenu* file = bar->addMenu(tr("&File"));
  addMenuItem(file, tr("&Add Folders…"), kMainAddFolders, [this] { mainViewObj_->openPanelForAddFolder(1); },
              QKeySequence::Open);
  addMenuItem(file, tr("Scan &Home Folder"), kMainScanHome, [this] { mainViewObj_->openPanelForAddFolder(2); });
  addMenuItem(file, tr("&New Scan"), kMainNewScan, [this] { startOver(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
  file->addSeparator();
  addMenuItem(file, tr("&Open Results…"), kOpenResults, [this] { results_file::chooseAndOpen(*this); },
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  addMenuItem(file, tr("&Export Results…"), kExportResults, [this] { results_file::chooseAndExport(*this); },
              QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  addMenuItem(file, tr("&Preferences…"), kAlways, [this] { PreferencesbtnAction(); }, QKeySequence(Qt::CTRL | Qt::Key_Comma));
  file->addSeparator();
  // Quit closes the window instead of ending the loop directly, so leaving by menu takes the same
  // route through the closed handler and shutdown as the window's own close button.
  addMenuItem(file, tr("&Quit"), kAlways, [this] { window_->close(); }, QKeySequence::Quit);

  QMenu* edit = bar->addMenu(tr("&Edit"));
  addMenuItem(edit, app::undoMenuTitle(), kUndoRemoval, [this] {
    app::undoLastRemoval(window_);
    // The undo may have used up the last run that could be undone, so the item's state is worked
    // out again.
    validateMenus();
  }, QKeySequence::Undo);
  edit->addSeparator();
  addMenuItem(edit, tr("&Find"), kMainFind, [this] {
    if (QLineEdit* search = searchField()) {
      search->setFocus(Qt::ShortcutFocusReason);
      // With the old text selected, typing replaces the previous search.
      search->selectAll();
    }
  }, QKeySequence(Qt::CTRL | Qt::Key_F));
  // The bare Delete key works only while this item is enabled, which takes the results screen and
  // toolbar state 6. A disabled action does not answer its shortcut.
  addMenuItem(edit, tr("&Review Selected for Removal…"), kMainReview, [this] { removeSelectedFiles(); },
              QKeySequence(Qt::Key_Delete));

  // The classic commands act on the classic window and live in its own menu
  // bar, so their keys work there and only there.
  QMenu* classic = classicWindow_ ? classicWindow_->menuBar()->addMenu(tr("&Classic Scan")) : bar->addMenu(tr("&Classic Scan"));
  addMenuItem(classic, tr("&New Scan"), kNewScan, [this] { NewScan_Menubar(); }, QKeySequence::New);
  addMenuItem(classic, tr("Add Files and Folders…"), kAddFolder, [this] { AddFolder_Menubar(); });
  addMenuItem(classic, tr("&Scan"), kScan, [this] { Scan_Menubar(); });
  addMenuItem(classic, tr("Scan &Photo Library…"), kScanPhotos, [this] { ScaniPhoto_Menubar(); });
  addMenuItem(classic, tr("Scan S&tatus"), kClassicStatus, [this] { showStatusWindow(); });
  classic->addSeparator();
  addMenuItem(classic, tr("Select &All Duplicates"), kSelectAll, [this] { SelectAllDuplicate(); },
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  addMenuItem(classic, tr("&Deselect All"), kDeselectAll, [this] { DeselectAllDuplicate(); });
  addMenuItem(classic, tr("&Remove Selected…"), kRemove, [this] { ShowSelected(); },
              QKeySequence(Qt::CTRL | Qt::Key_Backspace));
  addMenuItem(classic, tr("&Find"), kFind, [this] { Findfile(); }, QKeySequence::Find);

  QMenu* win = bar->addMenu(tr("&Window"));
  addMenuItem(win, tr("Open Classic Window"), kClassicWindow, [this] {
    // A null slot just brings the window forward without running a command.
    onClassicWindow(nullptr);
  });
  addMenuItem(win, tr("&Minimize"), kAlwaysWindow, [this] { minimizeToogle(); }, QKeySequence(Qt::CTRL | Qt::Key_M));
  addMenuItem(win, tr("Enter &Full Screen"), kFullScreen, [this] { toggleFullScreen(); }, QKeySequence::FullScreen);

  QMenu* help = bar->addMenu(tr("&Help"));
  addMenuItem(help, tr("&Rate Twinsweep…"), kAlwaysHelp, [this] { rateApp(); });
  addMenuItem(help, tr("&About Twinsweep"), kAlwaysHelp, [this] { showAbout(); });

  // A removal in another window may have made a run to undo.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
    // The signal also passes null when focus leaves the program, and it can arrive while windows
    // are being torn down; both cases are ignored. Other windows gaining focus do not matter here.
    if (!shuttingDown_ && window_ && w && w == window_->windowHandle()) validateMenus();
  });
  // This list is what menuAction and validateMenus walk, so a new menu must be added here to be
  // found and validated.
  for (QMenu* m : {file, edit, classic, win, help}) {
    menus_.push_back(m);
    // Works the states out just before the menu is seen, since a scan can start or end without a
    // call to validateMenus. That call is still needed for shortcuts, which fire without the menu
    // being opened.
    connect(m, &QMenu::aboutToShow, this, [this, m] {
      for (QAction* a : m->actions())
        if (!a->isSeparator()) a->setEnabled(validateMenuItem(a));
    });
  }
}

// Tags need not be unique and the first match in menu order wins. kAlways, for example, is on both
// Preferences and Quit, and Preferences is returned because it was added first. An unknown tag
// gives null.
QAction* AppDelegate::menuAction(int tag) const {
  for (QMenu* m : menus_)
    if (m)
      for (QAction* a : m->actions())
        if (!a->isSeparator() && a->data().toInt() == tag) return a;
  return nullptr;
}

// Menus destroyed along with the classic window leave null entries behind, which are skipped.
// Separators carry no tag and are left as they are.
void AppDelegate::validateMenus() {
  for (QMenu* m : menus_)
    if (m)
      for (QAction* a : m->actions())
        if (!a->isSeparator()) a->setEnabled(validateMenuItem(a));
}

bool AppDelegate::validateMenuItem(QAction* item) const {
  using namespace menutag;
  if (!item) return false;
  // An item without a tag reads as 0, matches no case below and is left to the classic window to
  // decide.
  const int tag = item->data().toInt();
  switch (tag) {
    case kAlways:
    case kAlwaysHelp:
    case kAlwaysWindow:
      return true;
    case kFullScreen:
      return typewindow == 2;
    case kMainAddFolders:
    case kMainScanHome:
      // Both conditions count: after a cancel the folder list is back on screen while the old scan
      // may still be winding down, and the items stay off until its running flag clears.
      return typewindow == 0 && !isScanRunning();
    case kUndoRemoval:
      // The running flag is tested first, so the undo record is not consulted during a scan.
      return !isScanRunning() && app::canUndoLastRemoval();
    case kOpenResults:
      return !isScanRunning();
    case kExportResults:
    case kMainFind:
      return typewindow == 2;
    case kMainNewScan:
      // On screen 0 there is nothing to go back from. On screen 1 or 2 the item is enabled once no
      // scan is running.
      return typewindow != 0 && !isScanRunning();
    case kMainReview:
      return typewindow == 2 && typetoolbar == 6;
    case kClassicWindow:
      return !classicWindow_.isNull();
    default:
      break;
  }
  // The classic flow's items follow its controls; without it they stay off.
  return classicWindow_ && classicWindow_->validateMenuItem(tag, item->objectName() == "SetAsOriginal");
}

// This and the classic commands below pass a member function to onClassicWindow, which raises the
// window before calling it and does nothing if the window has gone.
void AppDelegate::Findfile() {
  onClassicWindow(&classic::ui::ClassicWindow::Findfile);
}
void AppDelegate::AddFolder_Menubar() {
  onClassicWindow(&classic::ui::ClassicWindow::openPanelForAddFolder);
}
void AppDelegate::ScaniPhoto_Menubar() {
  onClassicWindow(&classic::ui::ClassicWindow::ScanIphotoPictures);
}
void AppDelegate::Scan_Menubar() {
  onClassicWindow(&classic::ui::ClassicWindow::scanUserAdded);
}
void AppDelegate::SelectAllDuplicate() {
  onClassicWindow(&classic::ui::ClassicWindow::SelectAllDuplicate);
}
void AppDelegate::DeselectAllDuplicate() {
  onClassicWindow(&classic::ui::ClassicWindow::DeselectAllFromDuplicateList);
}
void AppDelegate::ShowSelected() {
  onClassicWindow(&classic::ui::ClassicWindow::ShowSelected);
}
void AppDelegate::NewScan_Menubar() {
  onClassicWindow(&classic::ui::ClassicWindow::NewScanBack);
}
void AppDelegate::showStatusWindow() {
  onClassicWindow(&classic::ui::ClassicWindow::showStatusWindow);
}

void AppDelegate::minimizeToogle() {
  if (!window_) return;
  // Restoring goes through the reopen path, which also raises and activates the window.
  if (window_->isMinimized()) applicationShouldHandleReopen();
  else window_->showMinimized();
}

void AppDelegate::toggleFullScreen() {
  // Repeats the menu's rule, so a direct call from another screen has no effect either.
  if (!window_ || typewindow != 2) return;
  if (window_->isFullScreen()) window_->showNormal();
  else window_->showFullScreen();
}

void AppDelegate::PreferencesbtnAction() {
  // Every opening starts from a new window.
  if (setting_) {
    setting_->close();
    // Deferred, so a preference window still handling an event is not destroyed under its own
    // code.
    setting_->deleteLater();
  }
  auto* prefs = new preferences::PreferenceWindow(settings_, *defaults_, window_);
  // Replaces the pointer to the old window, whose pending deletion does not depend on it.
  setting_ = prefs;
  // The results screen's line of what the scan leaves out follows the new choices.
  connect(prefs, &QDialog::finished, this, [this] {
    // The notes are refreshed when the dialog finishes, not at each change inside it.
    if (auto* results = qobject_cast<review::resultView*>(resultViewObj_)) results->notes->setPreferences(*settings_.current());
  });
  // Results on screen take the new date at once: Keep Newest must keep what it says.
  connect(prefs, &preferences::PreferenceWindow::keepByDateChanged, this, [this] {
    const engine::DateBasis basis = review::storedKeepBy(*defaults_);
    // The list is touched only if the stored basis really differs from the one in use.
    if (resultList_->keepBy != basis) resultList_->setKeepBy(basis);
  });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    const QSize w = prefs->size();
    // Centres on the whole screen: a 600 x 400 window on 1920 x 1080 goes to (660, 340). The size
    // is read before the window is shown.
    prefs->move((s.width() - w.width()) / 2, (s.height() - w.height()) / 2);
  }
  prefs->show();
  prefs->raise();
  prefs->activateWindow();
}

void AppDelegate::rateApp() {
  auto* prompt = new RatingPrompt(storePageURL(*defaults_), window_);
  // No member keeps the prompt, so closing it is what frees it.
  prompt->setAttribute(Qt::WA_DeleteOnClose);
  prompt->showFirstQuestion();
}

void AppDelegate::showAbout() {
  QMessageBox::about(window_, tr("About Twinsweep"),
                     tr("<b>Twinsweep %1</b><p>Finds duplicate files and folders and helps you remove the "
                             "extra copies safely.</p>")
                         .arg(TWINSWEEP_VERSION));
}
