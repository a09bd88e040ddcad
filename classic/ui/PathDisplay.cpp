#include "classic/ui/PathDisplay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"

namespace classic::ui {

pathDisplay::pathDisplay(QWidget* parent) : QWidget(parent) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void pathDisplay::setPath(const std::string& path) {
  path_ = path;
  while (QLayoutItem* it = row_->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  std::vector<std::string> parts;
  std::string rest = path;
  while (!rest.empty() && rest != "/") {
    parts.insert(parts.begin(), platform::lastPathComponent(rest));
    rest = platform::stringByDeletingLastPathComponent(rest);
  }
  if (parts.empty()) parts.push_back("/");
  std::string prefix = "/";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      auto* sep = new QLabel(QStringLiteral("\u203A"), this);
      sep->setStyleSheet("color: #888; padding: 0 2px;");
      sep->installEventFilter(this);
      row_->addWidget(sep);
    }
    prefix = i == 0 ? "/" + parts[0] : platform::joinPath(prefix, parts[i]);
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(platform::ui::iconFor(parts[0] == "/" ? std::string("/") : prefix));
    b->setIconSize(QSize(14, 14));
    b->setText(platform::ui::displayPath(parts[i]));
    b->installEventFilter(this);
    row_->addWidget(b);
  }
  row_->addStretch(1);
  restyle();
}

QStringList pathDisplay::componentTitles() const {
  QStringList out;
  for (auto* b : findChildren<QToolButton*>()) out << b->text();
  return out;
}

void pathDisplay::setBoldBlack() {
  bold_ = true;
  restyle();
}

void pathDisplay::setBlack() {
  bold_ = false;
  restyle();
}

void pathDisplay::restyle() {
  for (auto* b : findChildren<QToolButton*>()) {
    QFont f = b->font();
    f.setPointSize(10);
    f.setBold(bold_);
    b->setFont(f);
    b->setStyleSheet(bold_ ? "color: black; padding: 1px 2px;" : "color: #404040; padding: 1px 2px;");
  }
}

void pathDisplay::mousePressEvent(QMouseEvent* e) {
  emit clicked();
  e->accept();
}

bool pathDisplay::eventFilter(QObject*, QEvent* e) {
  // Presses on the components select the row; they never reach the buttons.
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
    emit clicked();
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease) return true;
  return false;
}

}  // namespace classic::ui
