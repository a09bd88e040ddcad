#pragma once
// The completion panel: how many copies left and how much space that freed,
// a Share button with the picker (Facebook and Twitter), scan again, OK.
// A window-modal sheet over the review window.
#include <QDialog>
#include <QStringList>
#include <vector>

#include "platform/ui/Sharing.h"

class QLabel;
class QMenu;
class QPushButton;

namespace platform {
class UserDefaults;
}

namespace classic::ui {

// The panel and share texts for n copies of S bytes in all.
QString completionText(int64_t n, int64_t bytes);
QString shareText(int64_t n, const std::string& webPage);
// Of the proposed services, those titled exactly "Facebook" or "Twitter", in
// the proposed order.
std::vector<platform::ui::SharingService> pickerServices(const std::vector<platform::ui::SharingService>& proposed);

class congoPanel : public QDialog {
  Q_OBJECT
 public:
  congoPanel(int64_t removedCount, int64_t removedBytes, const platform::UserDefaults* defaults, QWidget* parent);

  QString spaceFreeText() const;
  QString currentShareText() const;
  // The picker shown by Share (kept for tests); null before the first press.
  QMenu* picker() const { return picker_; }

  QPushButton* OkBTN = nullptr;
  QPushButton* ShareResult = nullptr;
  QPushButton* rescanBTN = nullptr;

 signals:
  void okChosen();      // CloseWindowOK:
  void rescanChosen();  // rescanLocal:

 public slots:
  void share();

 private:
  int64_t n_;
  int64_t bytes_;
  const platform::UserDefaults* defaults_;
  QLabel* SpaceFree = nullptr;
  QMenu* picker_ = nullptr;
};

}  // namespace classic::ui
