#pragma once
// The result list's delayed steps in the windows: single-shot timers on the
// GUI thread, dropped with their context object.
#include <QObject>
#include <QTimer>
#include <functional>

#include "review/ResultList.h"

namespace review {

class GuiScheduler final : public Scheduler {
 public:
  explicit GuiScheduler(QObject* context) : context_(context) {}
  void after(double seconds, std::function<void()> step) override {
    QTimer::singleShot(static_cast<int>(seconds * 1000), context_, std::move(step));
  }

 private:
  QObject* context_;
};

}  // namespace review
