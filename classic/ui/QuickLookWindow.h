#pragma once
// The preview window: a floating window around the preview widget, toggled
// on the same item (QuickLookIn: opens it, or closes it when it is shown).
#include <QWidget>
#include <string>

namespace platform::ui {
class PreviewView;
}

namespace classic::ui {

class QuickLookWindow : public QWidget {
  Q_OBJECT
 public:
  explicit QuickLookWindow(QWidget* parent = nullptr);
  void QuickLookIn(const std::string& path);
  const std::string& quicklookurl() const { return quicklookurl_; }
  platform::ui::PreviewView* preview() const { return preview_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::string quicklookurl_;
  platform::ui::PreviewView* preview_ = nullptr;
};

}  // namespace classic::ui
