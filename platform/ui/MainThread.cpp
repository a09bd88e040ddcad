#include "platform/ui/MainThread.h"

#include <QThread>
#include <QTimer>

namespace platform::ui {

struct MainThread::Ticket {
  bool done = false;
};

MainThread::MainThread(QObject* owner) : QObject(owner) {}

MainThread::~MainThread() { close(); }

bool MainThread::closing() const {
  std::lock_guard lock(mutex_);
  return closing_;
}

void MainThread::close() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  changed_.notify_all();
}

// Steps from other threads go through a queue of our own, so the hand-over
// is visible to the thread checker, and are run by one queued call.
void MainThread::enqueue(std::function<void()> step) {
  {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  QMetaObject::invokeMethod(this, &MainThread::runQueued, Qt::QueuedConnection);
}

void MainThread::runQueued() {
  for (;;) {
    std::function<void()> step;
    {
      std::lock_guard lock(mutex_);
      // Closed: a worker let go may still run, so the steps wait for runPending.
      if (steps_.empty() || closing_) return;
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    step();
  }
}

void MainThread::runPending() {
  for (;;) {
    std::function<void()> step;
    {
      std::lock_guard lock(mutex_);
      if (steps_.empty()) return;
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    step();
  }
}

void MainThread::post(std::function<void()> step) {
  if (QThread::currentThread() == thread()) {
    QTimer::singleShot(0, this, std::move(step));
    return;
  }
  enqueue(std::move(step));
}

bool MainThread::call(std::function<void()> step) {
  if (QThread::currentThread() == thread()) {
    step();
    return true;
  }
  auto ticket = std::make_shared<Ticket>();
  enqueue([this, ticket, step = std::move(step)] {
    step();
    std::lock_guard lock(mutex_);
    ticket->done = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return ticket->done || closing_; });
  return ticket->done;
}

}  // namespace platform::ui
