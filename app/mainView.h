#pragma once
// Screen 0: the folders the next scan examines. Folders come from the add
// panel or a drop from the file manager; each row shows the folder's icon,
// name and total size (summed in the background). A second entry point scans
// the whole home folder once the user has confirmed access.
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

class AppDelegate;
class ScrollView;
class QThreadPool;

// One row of the folder list.
class rowFolderList : public QWidget {
  Q_OBJECT

 public:
  explicit rowFolderList(QWidget* parent = nullptr);
  QLabel* iconFolder;
  QLabel* nameFolder;
  QLabel* SizeFolder;
  QPushButton* removeFolder;
  void setName(const QString& name);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString fullName_;
};

// The Confirm Access panel: only the home folder, the folder holding it and
// "/" can be chosen.
class AccessPanel : public QFileDialog {
  Q_OBJECT

 public:
  AccessPanel(QWidget* parent, const std::string& home);
  // The test behind both the dimming and the accept check.
  static bool isAllowed(const std::string& path, const std::string& home);
  bool panelShouldEnableURL(const QString& path) const;
  void accept() override;  // the validation: refuses other places

 private:
  std::string home_;
};

class mainView : public QWidget {
  Q_OBJECT

 public:
  explicit mainView(AppDelegate* appDel, QWidget* parent = nullptr);
  ~mainView() override;

  AppDelegate* appDel;
  std::vector<std::string> draggingList;                 // folders of the drag over the screen
  std::map<std::string, std::string> tempSizeCount;      // path -> size text
  std::map<std::string, QString> sizeToolTips;           // path -> why its size is partial
  // Whether a folder can be listed; tests stand in for a home folder root cannot be kept out of.
  std::function<bool(const std::string&)> canRead = [](const std::string& p) { return ::access(p.c_str(), R_OK | X_OK) == 0; };
  std::vector<std::string> folderList;                   // absolute, normal paths
  ScrollView* mainScanList() const { return mainScanList_; }
  QPushButton* addButton() const { return addButton_; }
  QPushButton* homeButton() const { return homeButton_; }

  // tag 2: the whole-home-folder flow; any other tag: the add panel.
  void openPanelForAddFolder(int tag);
  void checkAndReloadTableView(const std::vector<std::string>& paths);
  void removeFromList(int row);
  void scanFullSystem();
  // The table's reload: rows, placeholder, and the toolbar state of the list.
  void reloadTable();
  int numberOfRowsInTableView();
  bool isHighlighted() const { return highlighted_; }

  static inline const char* kSaveUserDirectory = "SaveUserDirectory";

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct SizeChannel;
  void computeSize(const std::string& path);
  void setHighlighted(bool on);
  void showListOrPlaceholder();

  ScrollView* mainScanList_;
  QPushButton* addButton_;
  QPushButton* homeButton_;
  QLabel* hint_;
  bool highlighted_ = false;
  std::shared_ptr<SizeChannel> sizes_;
};
