#pragma once
// Work done ahead of a sequential consumer on a few threads: item i is
// worked on at most once, by a worker or not at all, and never more than a
// window ahead of the item the consumer has reached. The consumer reaches
// items in order and learns whether the work for that item was done.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace removal {

class ProofAhead {
 public:
  // Threads sized to the work and the processors; none for tiny runs.
  ProofAhead(size_t count, std::function<void(size_t)> work, size_t maxThreads = 0);
  ~ProofAhead();
  ProofAhead(const ProofAhead&) = delete;
  ProofAhead& operator=(const ProofAhead&) = delete;

  // Called for 0, 1, 2 … in order: true when work(i) has been done (what it
  // wrote may be read now), false when it was not and never will be.
  bool reach(size_t i);
  // Workers stop before their next item; reach() then answers false for
  // items not yet done.
  void stop();
  size_t threads() const { return workers_.size(); }
  // How far ahead of the consumer work may be: item i is worked on only
  // once the consumer has finished item i - window (so a ring of that many
  // slots holds every result in flight).
  static size_t windowFor(size_t count, size_t maxThreads = 0);

 private:
  enum : uint8_t { kFree, kClaimed, kDone, kTaken };
  void loop();

  const size_t count_;
  size_t window_ = 0;
  std::function<void(size_t)> work_;
  std::unique_ptr<std::atomic<uint8_t>[]> state_;
  std::atomic<size_t> cursor_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ahead_;  // workers wait for the window to move
  std::condition_variable done_;   // the consumer waits for its item
  std::atomic<size_t> reached_{0};
  size_t notified_ = 0;              // the consumer's own
  std::atomic<size_t> sleepers_{0};  // workers waiting for the window
  std::atomic<bool> waiting_{false};  // the consumer waits for its item
  std::vector<std::thread> workers_;
};

}  // namespace removal
