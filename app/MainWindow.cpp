#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("mainWindow");
  setWindowTitle("Twinsweep");
  setUnifiedTitleAndToolBarOnMac(true);
  setContextMenuPolicy(Qt::PreventContextMenu);  // no toolbar hide/show menu
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // Clicks that no control took land here: move the window.
  if (event->button() == Qt::LeftButton && windowHandle() && !isFullScreen()) {
    windowHandle()->startSystemMove();
    event->accept();
    return;
  }
  QMainWindow::mousePressEvent(event);
}
