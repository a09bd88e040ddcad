#pragma once
// Steps from worker threads onto the GUI thread: queued ones, and blocking
// ones that answer whether they ran. When the owner closes, callers waiting
// for a step are let go at once (the GUI thread is about to wait for them),
// and the steps not yet run are kept, in order, for runPending() once the
// workers are joined, or dropped with the owner.
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::ui {

class MainThread : public QObject {
 public:
  // Steps run on owner's thread, while owner lives. Workers that call in
  // must be joined before it goes.
  explicit MainThread(QObject* owner);
  ~MainThread() override;

  // Runs step later on the GUI thread (also when called from it).
  void post(std::function<void()> step);
  // Runs step on the GUI thread and waits for it; at once when called from
  // it. False when the caller was let go before the step ran: closing had
  // begun, and the step waits for runPending().
  bool call(std::function<void()> step);
  // Lets waiting callers go; from now on steps wait for runPending().
  void close();
  bool closing() const;
  // Runs the steps kept since close(), on the GUI thread, after the workers
  // that queued them have ended.
  void runPending();

 private:
  struct Ticket;
  void runQueued();
  void enqueue(std::function<void()> step);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> steps_;
  bool closing_ = false;
};

}  // namespace platform::ui
