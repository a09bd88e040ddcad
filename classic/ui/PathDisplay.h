#pragma once
// A path shown as a row of its components. A press anywhere selects the row
// that holds the bar (clicked()); components never navigate.
#include <QWidget>
#include <string>

class QHBoxLayout;

namespace classic::ui {

class pathDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit pathDisplay(QWidget* parent = nullptr);
  void setPath(const std::string& path);
  const std::string& path() const { return path_; }
  QStringList componentTitles() const;
  // The reference copy's path in bold black, the others plain dark grey.
  void setBoldBlack();
  void setBlack();
  bool isBold() const { return bold_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void restyle();
  std::string path_;
  bool bold_ = false;
  QHBoxLayout* row_ = nullptr;
};

}  // namespace classic::ui
