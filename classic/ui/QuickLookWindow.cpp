/*
 * Keeps one floating preview that QuickLookIn() toggles and Escape or Space hides; hiding leaves
 * the window and its preview widget in place for the next call.
 */
#include "classic/ui/QuickLookWindow.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/ui/FileIcons.h"
#include "platform/ui/PreviewView.h"

namespace classic::ui {

QuickLookWindow::QuickLookWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("QuickLookWindow");
  setWindowTitle(tr("Preview"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  preview_ = new platform::ui::PreviewView(this);
  l->addWidget(preview_);
  resize(640, 520);
}

void QuickLookWindow::QuickLookIn(const std::string& path) {
  // Set before the visibility test, so a call that only hides the window still records its path.
  quicklookurl_ = path;
  if (isVisible()) {
    hide();
    return;
  }
  preview_->setPath(path);
  setWindowTitle(platform::ui::displayPath(path));
  show();
  raise();
  activateWindow();
}

void QuickLookWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Space) {
    hide();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace classic::ui
