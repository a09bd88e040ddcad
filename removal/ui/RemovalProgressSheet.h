#pragma once
// A removal run off the GUI thread: the worker that performs it and the
// window-modal sheet that shows how far it got and offers Cancel.
#include <QDialog>
#include <QObject>
#include <QString>
#include <cstdint>
#include <chrono>
#include <functional>
#include <thread>

#include "removal/Remover.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace removal {

// Runs Remover::perform on a thread of its own. Progress reaches the GUI
// thread at most every 50 ms (and always at the end); `finished` runs on the
// GUI thread once the disk work is over, with the thread already joined, so
// the caller can take the model update from there. The worker must outlive
// the call of `finished` (delete it later, not from there).
class RemovalWorker : public QObject {
  Q_OBJECT
 public:
  explicit RemovalWorker(Remover& remover, QObject* parent = nullptr);
  // Stops between copies and waits for the one in hand; `finished` is not called.
  ~RemovalWorker() override;

  void start(RemovalMethod method, std::function<void(const RemovalProgress&)> progress,
             std::function<void()> finished);
  void cancel();
  // Cancels and waits for the copy in hand; `finished` is not called.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  void onProgress(uint64_t run, const RemovalProgress& p);
  void onDone(uint64_t run);

  Remover& remover_;
  std::thread thread_;
  std::function<void(const RemovalProgress&)> progress_;
  std::function<void()> finished_;
  std::chrono::steady_clock::time_point lastPosted_{};
  uint64_t run_ = 0;  // read and written on the GUI thread only
};

class RemovalProgressSheet : public QDialog {
  Q_OBJECT
 public:
  explicit RemovalProgressSheet(QWidget* parent);
  void showProgress(const RemovalProgress& p);
  // The path shown, before eliding.
  const QString& currentPath() const { return path_; }

  QLabel* heading = nullptr;
  QProgressBar* bar = nullptr;
  QLabel* countText = nullptr;
  QLabel* pathText = nullptr;
  QPushButton* cancelButton = nullptr;

 signals:
  void cancelRequested();

 protected:
  // Escape and the close button ask for Cancel; the sheet stays until the run ends.
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void askCancel();
  void elidePath();
  QString path_;
};

}  // namespace removal
