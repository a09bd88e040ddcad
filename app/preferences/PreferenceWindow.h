#pragma once
// The preferences window: the scan options tab and the About tab. Every
// change is written to the user defaults at once and to the preference
// snapshot the next scan starts from.
#include <QDialog>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/ScanSettings.h"
#include "platform/UserDefaults.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTextBrowser;

class QTimer;
class QVBoxLayout;

namespace preferences {

class TokenField;
class PreferenceWindow;

// The ignored-folder list: Delete and Forward Delete remove the selected
// rows; dropped folders are added, a drop without any folder is refused.
class IgnoredFolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit IgnoredFolderList(PreferenceWindow* owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  QStringList mimeTypes() const override;

 private:
  PreferenceWindow* owner_;
};

class PreferenceWindow : public QDialog {
  Q_OBJECT
 public:
  PreferenceWindow(engine::ScanSettings& settings, platform::UserDefaults& defaults, QWidget* parent = nullptr);
  ~PreferenceWindow() override;

  // Window sizes of the two tabs.
  static constexpr QSize kSettingsSize{450, 800};
  static constexpr QSize kAboutSize{328, 270};

  void checkbtnAction(QCheckBox* sender);
  void sliderChangeAction();
  void setobj();  // stores the token field's extensions
  void Add_Folder();
  void Remove_Folder() { DeleteRowfromTable(); }
  void DeleteRowfromTable();
  // The folders among the dropped paths that are not listed yet, appended
  // 0.1 s later (addDragFile).
  void acceptDrop(const std::vector<std::string>& paths);
  void addDragFile(size_t index);
  void add();  // reloads the list and saves it
  // A drop or a panel choice still waits for its delay.
  bool folderAddPending() const;
  void tabDidSelect(int index);
  void recordPosition();
  void support();
  // Deletes the content cache's files and says how that went.
  void clearCache();
  static QString hyperlinkFromString(const QString& text, const QString& url);
  // Paths that are plain folders (packages and links do not count).
  static bool isPlainFolder(const std::string& path);

  const std::vector<std::string>& ignoreFolderList() const { return ignoreFolderList_; }

  // Fields of the window, in the order the preferences window declares them.
  IgnoredFolderList* ignoreScrollview = nullptr;
  qint64 Yposition = 0;
  qint64 Xposition = 0;
  std::vector<std::string> DragedFileList;
  QWidget* SecondTab = nullptr;
  QLabel* logoApp = nullptr;
  QLabel* nameApp = nullptr;
  QLabel* versionApp = nullptr;
  QLabel* CopyrightApp = nullptr;
  QLabel* websiteApp = nullptr;
  QCheckBox* checkSubdirectory = nullptr;
  QCheckBox* checkHiddenFiles = nullptr;
  QCheckBox* checkPackge = nullptr;
  QSlider* sizeSlider = nullptr;
  QLabel* textSlider = nullptr;
  TokenField* tokenView = nullptr;
  QWidget* FirstTab = nullptr;
  QTabWidget* tabs = nullptr;
  QPushButton* addFolderButton = nullptr;
  QPushButton* removeFolderButton = nullptr;
  QPushButton* supportButton = nullptr;
  QCheckBox* checkContentCache = nullptr;
  QPushButton* clearCacheButton = nullptr;
  QLabel* cacheStatus = nullptr;
  QRadioButton* keepByCreated = nullptr;
  QRadioButton* keepByModified = nullptr;

 signals:
  // The date Keep Newest and Keep Oldest go by was changed here.
  void keepByDateChanged();

 public:

  // The slider works in thousandths of a position.
  static constexpr int kSliderScale = 1000;
  static constexpr int kSliderMaximum = 100;

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  void buildSettingsTab();
  void buildAboutTab();
  void buildStorageSection(QVBoxLayout* v, const std::function<QLabel*(const QString&)>& heading);
  void reloadFolders();
  void saveFolders();
  void showSliderText(double position);

  engine::ScanSettings& settings_;
  platform::UserDefaults& defaults_;
  std::vector<std::string> ignoreFolderList_;
  bool loading_ = true;
  QTimer* addTimer_ = nullptr;   // add(), 0.5 s after the panel's choice
  QTimer* dropTimer_ = nullptr;  // addDragFile(), 0.1 s after a drop
  size_t dropIndex_ = 0;
};

}  // namespace preferences
