#pragma once
// A path shown as a row of its components with small folder icons. When the
// row is too narrow the leading components give way to "…". A press anywhere
// selects the row that holds the bar (clicked()); components never navigate.
#include <QColor>
#include <QFont>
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
  // Component titles in the 13-point system font, never bold: black for the
  // reference copy's path (setBoldBlack, also the look before either call),
  // dark grey for the others (setBlack).
  void setBoldBlack();
  void setBlack();
  bool isBlack() const { return black_; }
  QColor textColor() const;
  QFont textFont() const;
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
  bool black_ = true;
  int hidden_ = 0;
};

}  // namespace classic::ui
