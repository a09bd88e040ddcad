#pragma once
// The scan's worker pools: how many threads a phase gets, and the one way
// the phases spread work over them and wait for it.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

// Workers for a phase: the number asked for, or one per core this process
// may run on (its affinity, which containers and taskset narrow).
inline unsigned poolSize(unsigned asked) {
  if (asked) return asked;
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                               : std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 64u);
}

// Threads for work of `items` pieces, where a thread pays for itself only
// with `perThread` of them: one at least, the pool's size at most.
inline unsigned threadsFor(size_t items, size_t perThread) {
  return static_cast<unsigned>(std::clamp<size_t>(items / perThread, 1, poolSize(0)));
}

// Threads parked between steps while someone holds the pool (a PoolScope
// around a scan, or a step while it runs): starting and joining threads for
// every step cost more than the short steps themselves. The last holder to
// leave ends the threads, so nothing outlives the scan (a process that
// forks later forks with one thread). A step hands out one ticket per
// helper it wants; a parked thread takes one and runs the step's work beside
// the caller. Threads are made only when the tickets waiting outnumber the
// parked threads, so concurrent or nested steps each get their helpers.
class WorkerPool {
 public:
  static WorkerPool& shared() {
    // Never destroyed: a step may run during exit, after static objects go.
    static WorkerPool* pool = new WorkerPool;
    return *pool;
  }

  // Runs work(ctx) on the caller's thread and on up to `helpers` pooled
  // threads; returns once every thread that began it has returned. Helpers
  // not yet started when the caller is done are called off: the work they
  // would share is gone by then.
  void run(unsigned helpers, void (*work)(void*), void* ctx) {
    Step step{work, ctx};
    enter();
    post(step, helpers);
    struct Finish {
      WorkerPool& pool;
      Step& step;
      ~Finish() {
        pool.finish(step);
        pool.leave();
      }
    } finish{*this, step};
    work(ctx);
  }

  void enter() {
    std::lock_guard lock(mutex_);
    ++holders_;
  }

  void leave() {
    std::vector<std::thread> ending;
    {
      std::lock_guard lock(mutex_);
      if (--holders_ > 0) return;
      // No step runs, so every thread is parked: all of them go.
      ++generation_;
      parked_ = 0;
      ending.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : ending) t.join();
  }

 private:
  struct Step {
    Step(void (*w)(void*), void* c) : work(w), ctx(c) {}
    void (*work)(void*);
    void* ctx;
    unsigned running = 0;
    std::condition_variable done;
  };

  void post(Step& step, unsigned helpers) {
    std::lock_guard lock(mutex_);
    tickets_.insert(tickets_.end(), helpers, &step);
    // A thread that cannot be made leaves the work to the others.
    try {
      while (parked_ < tickets_.size()) {
        threads_.emplace_back(&WorkerPool::serve, this, generation_);
        ++parked_;
      }
    } catch (const std::exception&) {
    }
    if (helpers == 1)
      wake_.notify_one();
    else
      wake_.notify_all();
  }

  void finish(Step& step) {
    std::unique_lock lock(mutex_);
    tickets_.erase(std::remove(tickets_.begin(), tickets_.end(), &step), tickets_.end());
    step.done.wait(lock, [&] { return step.running == 0; });
  }

  void serve(size_t generation) {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation != generation_ || !tickets_.empty(); });
      if (generation != generation_) return;
      Step* step = tickets_.front();
      tickets_.pop_front();
      --parked_;
      ++step->running;
      lock.unlock();
      step->work(step->ctx);
      lock.lock();
      ++parked_;
      // Under the lock: the caller cannot see the count reach zero, and
      // let the step go, before this is done with it.
      if (--step->running == 0) step->done.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Step*> tickets_;
  std::vector<std::thread> threads_;
  size_t parked_ = 0;
  size_t holders_ = 0;
  size_t generation_ = 0;
};

// Keeps the pool's threads from one step to the next while it lives.
class PoolScope {
 public:
  PoolScope() { WorkerPool::shared().enter(); }
  ~PoolScope() { WorkerPool::shared().leave(); }
  PoolScope(const PoolScope&) = delete;
  PoolScope& operator=(const PoolScope&) = delete;
};

// Runs body(i) for i in [0, n) on a pool of `threads` (0: one per core), the
// caller's thread among them; returns when all are done.
template <typename F>
void parallelFor(size_t n, unsigned threads, F&& body) {
  if (n == 0) return;
  struct Shared {
    std::atomic<size_t> next{0};
    size_t n;
    F& body;
  } shared{{}, n, body};
  auto work = [](void* ctx) {
    auto& s = *static_cast<Shared*>(ctx);
    for (size_t i; (i = s.next.fetch_add(1, std::memory_order_relaxed)) < s.n;) s.body(i);
  };
  const unsigned helpers = static_cast<unsigned>(std::min<size_t>(poolSize(threads), n)) - 1;
  if (helpers == 0) {
    work(&shared);
    return;
  }
  WorkerPool::shared().run(helpers, work, &shared);
}

// The same in blocks of `block` consecutive indices, each run by one
// thread: neighbours written side by side by several threads would fight
// over their cache lines.
template <typename F>
void parallelForBlocks(size_t n, size_t block, unsigned threads, F&& body) {
  parallelFor((n + block - 1) / block, threads, [&](size_t b) {
    for (size_t i = b * block, end = std::min(n, i + block); i < end; ++i) body(i);
  });
}

// Room for n elements in v, its pages made present side by side on the
// pool: each first touch of a page is a fault in the kernel, and an array of
// many megabytes filled on one thread would take them one after another.
// Only the room is touched; the caller still constructs the elements.
template <typename T>
void reserveTouched(std::vector<T>& v, size_t n) {
  v.reserve(n);
  if (n <= v.size()) return;
  constexpr size_t kPage = 4096;
  auto* room = reinterpret_cast<volatile char*>(v.data() + v.size());
  const size_t bytes = (n - v.size()) * sizeof(T);
  if (bytes < (size_t(1) << 20)) return;  // a few hundred faults: not worth waking the pool
  const size_t pages = (bytes + kPage - 1) / kPage;
  parallelForBlocks(pages, 256, threadsFor(pages, 256), [&](size_t page) { room[page * kPage] = 0; });
}

// n copies of value, their pages made present on the pool first.
template <typename T>
std::vector<T> touchedVector(size_t n, const T& value = T{}) {
  std::vector<T> v;
  reserveTouched(v, n);
  v.assign(n, value);
  return v;
}

// Moves the elements for which goesLeft holds before the others, in
// `chunks` pieces side by side: each piece is partitioned on its own, then
// the elements on the wrong side of the split are swapped pairwise (there
// are as many of each kind). Returns the split.
template <typename It, typename Pred>
It parallelPartition(It first, It last, size_t chunks, Pred goesLeft) {
  const size_t n = static_cast<size_t>(last - first);
  if (chunks < 2) return std::partition(first, last, goesLeft);
  auto at = [&](size_t c) { return first + static_cast<std::ptrdiff_t>(n * c / chunks); };
  std::vector<It> mids(chunks);
  parallelFor(chunks, static_cast<unsigned>(chunks),
              [&](size_t c) { mids[c] = std::partition(at(c), at(c + 1), goesLeft); });
  size_t leftCount = 0;
  for (size_t c = 0; c < chunks; ++c) leftCount += static_cast<size_t>(mids[c] - at(c));
  const It split = first + static_cast<std::ptrdiff_t>(leftCount);
  // The right-goers before the split and the left-goers after it, in order.
  std::vector<std::pair<It, It>> wrong[2];
  for (size_t c = 0; c < chunks; ++c) {
    if (const It to = std::min(at(c + 1), split); mids[c] < to) wrong[0].emplace_back(mids[c], to);
    if (const It from = std::max(at(c), split); from < mids[c]) wrong[1].emplace_back(from, mids[c]);
  }
  std::vector<size_t> before[2];  // of each list: elements in the ranges before each
  for (int side = 0; side < 2; ++side) {
    before[side].push_back(0);
    for (const auto& [from, to] : wrong[side])
      before[side].push_back(before[side].back() + static_cast<size_t>(to - from));
  }
  const size_t total = before[0].back();
  const size_t pieces = std::clamp<size_t>(total / 4096, 1, chunks);
  parallelFor(pieces, static_cast<unsigned>(pieces), [&](size_t piece) {
    const size_t from = total * piece / pieces, to = total * (piece + 1) / pieces;
    size_t range[2], offset[2];
    for (int side = 0; side < 2; ++side) {
      range[side] = static_cast<size_t>(std::upper_bound(before[side].begin(), before[side].end(), from) -
                                        before[side].begin()) - 1;
      offset[side] = from - before[side][range[side]];
    }
    for (size_t left = to - from; left > 0;) {
      size_t k = left;
      for (int side = 0; side < 2; ++side) {
        const auto& [rangeFrom, rangeTo] = wrong[side][range[side]];
        k = std::min(k, static_cast<size_t>(rangeTo - rangeFrom) - offset[side]);
      }
      std::swap_ranges(wrong[0][range[0]].first + static_cast<std::ptrdiff_t>(offset[0]),
                       wrong[0][range[0]].first + static_cast<std::ptrdiff_t>(offset[0] + k),
                       wrong[1][range[1]].first + static_cast<std::ptrdiff_t>(offset[1]));
      left -= k;
      for (int side = 0; side < 2; ++side) {
        offset[side] += k;
        const auto& [rangeFrom, rangeTo] = wrong[side][range[side]];
        if (offset[side] == static_cast<size_t>(rangeTo - rangeFrom) && left > 0) {
          ++range[side];
          offset[side] = 0;
        }
      }
    }
  });
  return split;
}

// Sorts [first, last) by less, which must be a total order (the result is
// then the same whatever the split). The range is cut in place into one
// part per thread, each cut at a sampled quantile and made by a partition on
// the pool, the two sides cut further side by side; then the parts are
// sorted side by side. No buffer of the range's size, as a merge would need.
// Ranges under two parts of `leastPart` sort on the caller's thread alone (a
// smaller part pays for costly comparisons).
template <typename It, typename Less>
void parallelSort(It first, It last, unsigned threads, Less less, size_t leastPart = size_t(1) << 16) {
  using Value = typename std::iterator_traits<It>::value_type;
  const size_t n = static_cast<size_t>(last - first);
  const size_t parts = std::min<size_t>(poolSize(threads), n / std::max<size_t>(leastPart, 1));
  if (parts < 2) {
    std::sort(first, last, less);
    return;
  }
  std::vector<It> bound(parts + 1, first);
  bound[parts] = last;
  // Cuts [from, to) into the parts [partFrom, partTo), each side in its share.
  std::function<void(It, It, size_t, size_t)> cut = [&](It from, It to, size_t partFrom, size_t partTo) {
    const size_t count = partTo - partFrom;
    if (count < 2) return;
    const size_t middle = partFrom + count / 2;
    const size_t m = static_cast<size_t>(to - from);
    const size_t samples = std::min<size_t>(m, 64 * count);
    if (samples == 0) {
      for (size_t p = partFrom + 1; p < partTo; ++p) bound[p] = from;
      return;
    }
    std::vector<Value> sample;
    sample.reserve(samples);
    for (size_t k = 0; k < samples; ++k)
      sample.push_back(from[static_cast<std::ptrdiff_t>(m * k / samples + m / samples / 2)]);
    const auto pivotAt = sample.begin() + static_cast<std::ptrdiff_t>(samples * (middle - partFrom) / count);
    std::nth_element(sample.begin(), pivotAt, sample.end(), less);
    const Value pivot = *pivotAt;
    sample = {};
    const It split = parallelPartition(from, to, count, [&](const Value& x) { return less(x, pivot); });
    bound[middle] = split;
    parallelFor(2, 2, [&](size_t side) {
      if (side == 0) cut(from, split, partFrom, middle);
      else cut(split, to, middle, partTo);
    });
  };
  cut(first, last, 0, parts);
  parallelFor(parts, static_cast<unsigned>(parts), [&](size_t i) { std::sort(bound[i], bound[i + 1], less); });
}

// A pool that grows while work waits: the caller runs work() and any worker
// may call grow() to add one more thread running work(), up to `most` in
// all. Returns when every thread has returned.
template <typename F>
void growingPool(unsigned most, bool startTwo, F&& work) {
  std::mutex poolMutex;
  std::vector<std::thread> pool;
  std::function<void()> run;
  auto grow = [&] {
    std::lock_guard lock(poolMutex);
    if (pool.size() + 1 < most) try {
        pool.emplace_back(run);
      } catch (const std::exception&) {
      }
  };
  run = [&] { work(grow); };
  if (startTwo && most > 1) grow();
  run();
  std::lock_guard lock(poolMutex);
  for (auto& t : pool) t.join();
}

}  // namespace engine::detail
