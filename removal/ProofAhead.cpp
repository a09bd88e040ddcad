#include "removal/ProofAhead.h"

#include <algorithm>

namespace removal {

namespace {
// Enough items in flight to keep every thread busy; few enough that the
// folders they hold open stay well within the descriptor limit, and little
// is done for nothing when the run is cancelled.
constexpr size_t kAheadPerThread = 8;
constexpr size_t kItemsPerThread = 16;
constexpr size_t kMostThreads = 16;
}  // namespace

namespace {
size_t threadsFor(size_t count, size_t maxThreads) {
  size_t n = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), kMostThreads);
  if (maxThreads) n = std::min(n, maxThreads);
  return std::min(n, count / kItemsPerThread);
}
}  // namespace

size_t ProofAhead::windowFor(size_t count, size_t maxThreads) {
  return std::max<size_t>(threadsFor(count, maxThreads), 1) * kAheadPerThread;
}

ProofAhead::ProofAhead(size_t count, std::function<void(size_t)> work, size_t maxThreads)
    : count_(count),
      work_(std::move(work)),
      state_(std::make_unique<std::atomic<uint8_t>[]>(count)) {
  for (size_t i = 0; i < count_; ++i) state_[i].store(kFree, std::memory_order_relaxed);
  const size_t n = threadsFor(count, maxThreads);
  window_ = windowFor(count, maxThreads);
  workers_.reserve(n);
  for (size_t t = 0; t < n; ++t) workers_.emplace_back([this] { loop(); });
}

ProofAhead::~ProofAhead() {
  stop();
  for (auto& w : workers_) w.join();
}

void ProofAhead::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true, std::memory_order_relaxed);
  }
  ahead_.notify_all();
  done_.notify_all();
}

void ProofAhead::loop() {
  for (;;) {
    const size_t i = cursor_.fetch_add(1, std::memory_order_relaxed);
    if (i >= count_) return;
    if (i >= reached_.load() + window_) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++sleepers_;
      ahead_.wait(lock, [&] { return stop_.load() || i < reached_.load() + window_; });
      --sleepers_;
    }
    if (stop_.load()) return;
    uint8_t expected = kFree;
    // The consumer took it already: it got there first.
    if (!state_[i].compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) continue;
    try {
      work_(i);
    } catch (...) {
      // Left as far as it got: the consumer checks each part it takes.
    }
    state_[i].store(kDone);
    if (waiting_.load()) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_all();
    }
  }
}

bool ProofAhead::reach(size_t i) {
  if (i >= count_) return false;
  if (!workers_.empty()) {
    reached_.store(i);
    // Waking the workers for every item costs more than the items: a
    // quarter of the window at a time.
    if (sleepers_.load() && i >= notified_ + window_ / 4) {
      notified_ = i;
      std::lock_guard<std::mutex> lock(mutex_);
      ahead_.notify_all();
    }
  }
  uint8_t expected = kFree;
  if (state_[i].compare_exchange_strong(expected, kTaken)) return false;
  if (expected == kDone) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_.store(true);
  done_.wait(lock, [&] { return state_[i].load() == kDone; });
  waiting_.store(false);
  return true;
}

}  // namespace removal
