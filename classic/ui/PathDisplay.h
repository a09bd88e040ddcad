#pragma once
// A path shown as a row of its components with small folder icons. When the
// row is too narrow the leading components give way to "…". A press anywhere
// selects the row that holds the bar (clicked()); components never navigate.
#include <QStringList>
#include <QWidget>
#include <string>

namespace classic::ui {

class pathDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit pathDisplay(QWidget* parent = nullptr);
  void setPath(const std::string& path);
  const std::string& path() const { return path_; }
  QStringList componentTitles() const { return titles_; }
  // The reference copy's path in bold black, the others plain dark grey.
  void setBoldBlack();
  void setBlack();
  bool isBold() const { return bold_; }
  // How many leading components the last paint left out.
  int hiddenComponents() const { return hidden_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {60, 20}; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  std::string path_;
  QStringList titles_;
  bool bold_ = false;
  int hidden_ = 0;
};

}  // namespace classic::ui
