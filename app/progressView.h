#pragma once
// Screen 1: the counters of the running scan, the bytes read while files are
// digested, and Cancel.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class progressView : public QWidget {
  Q_OBJECT

 public:
  explicit progressView(QWidget* parent = nullptr);

  QLabel* scannCount() const { return scannCount_; }
  QLabel* duplicateCount() const { return duplicateCount_; }
  QLabel* duplicateSize() const { return duplicateSize_; }
  // "Read 1.2 GB of 3.4 GB" while files are digested; empty otherwise.
  QLabel* hashProgress() const { return hashProgress_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  // Cancel shows only while a scan runs.
  void setRunning(bool running) { cancelButton_->setVisible(running); }

 signals:
  void cancelRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* scannCount_;
  QLabel* duplicateCount_;
  QLabel* duplicateSize_;
  QLabel* hashProgress_;
  QPushButton* cancelButton_;
};
