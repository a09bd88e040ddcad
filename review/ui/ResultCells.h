#pragma once
// The cells of the results screen: a group row (`duplicateListRow`) with its
// count badge (`selectedCountView`), and a copy row (`sameListRow`). One cell
// of each kind is filled per row and rendered by the list's delegate, so
// results with many thousands of groups stay cheap.
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>

namespace review {

class ResultList;
class duplicateListRow;

// Two numbers on a pill: the selected count on red at the left, the copy
// count beside it; just the copy count while nothing is selected.
class selectedCountView : public QWidget {
 public:
  explicit selectedCountView(duplicateListRow* cell);
  static QFont badgeFont();

  static constexpr QColor kGrey{162, 162, 162};
  static constexpr QColor kRed{218, 46, 55};

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  duplicateListRow* cell_;
};

class duplicateListRow : public QWidget {
 public:
  explicit duplicateListRow(QWidget* parent = nullptr);

  // The badge's width for a selected count and a copy count.
  static int badgeWidth(int64_t selected, int64_t all);
  static constexpr int kHeight = 56;

  // Fills the cell for display-list row `row`; `current` marks the current group.
  void fill(ResultList& list, int64_t row);
  bool isCurrent() const { return current_; }
  int64_t row() const { return sizeOriginal->property("tag").toLongLong(); }

  QLabel* mainIcon;
  QLabel* nameOriginal;
  QLabel* sizeOriginal;  // its "tag" property holds the row
  QLabel* sizeMatch;     // shown for groups matched by size only
  selectedCountView* selectedView;
  int widthSelected = 0;
  QVariantMap selectedFiles;  // "selected", "all"

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();
  bool current_ = false;
};

class sameListRow : public QWidget {
 public:
  explicit sameListRow(QWidget* parent = nullptr);
  static constexpr int kHeight = 48;

  void fill(ResultList& list, int64_t row);

  QCheckBox* checkBox;  // its "tag" property holds the row
  QLabel* nameFile;
  QLabel* sizeFile;
  QLabel* pathFile;
  QLabel* dateFile;  // the date the group's order and the keep rules use
  QToolButton* revealButton;  // its "tag" property holds the row

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();
  bool current_ = false;
  QString fullPath_;
  QString name_;
};

// Row backgrounds: the current row's highlight, then alternating rows.
void paintRowBackground(QPainter& painter, const QRect& rect, bool current, int64_t row);

}  // namespace review
