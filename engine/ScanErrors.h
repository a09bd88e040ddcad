#pragma once
// The items a scan could not read, under one policy (see itemFailed).
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::detail {

class ScanErrors {
 public:
  // The scan's one answer to an item it cannot use: a folder it cannot open,
  // list or sum up, an item it cannot examine, a file it cannot open or read
  // or that changed while it was read. The item gets one log line, its path
  // and the reason ("<path>: could not be read (Permission denied)"; error 0
  // gives no reason), and the caller goes on without it: a file is left out
  // of grouping, a folder is not entered and matches nothing. An item that
  // vanished (ENOENT) is silent: a tree changing under the scan is no fault.
  // After kLogged lines a scan only counts, and finish() says how many more
  // there were, so a tree of a million unreadable files stays a short log.
  // Safe from any thread. path: the path bytes, or a callable making them
  // (only called when the line is written).
  template <typename Path>
  void itemFailed(const Path& path, int error, const char* what) {
    met_.fetch_add(1, std::memory_order_relaxed);
    if (error == ENOENT) return;
    if (failed_.fetch_add(1, std::memory_order_relaxed) >= kLogged) return;
    if constexpr (std::is_invocable_v<const Path&>) write(path(), error, what);
    else write(std::string_view(path), error, what);
  }

  // A new scan: nothing counted.
  void reset() {
    failed_.store(0, std::memory_order_relaxed);
    met_.store(0, std::memory_order_relaxed);
  }
  // The line for the items not logged one by one, if any.
  void finish() const;
  uint64_t failed() const { return failed_.load(std::memory_order_relaxed); }
  // Every item met, the vanished ones too.
  uint64_t met() const { return met_.load(std::memory_order_relaxed); }

  static constexpr uint64_t kLogged = 100;

 private:
  static void write(std::string_view path, int error, const char* what);
  std::atomic<uint64_t> failed_{0};
  std::atomic<uint64_t> met_{0};
};

}  // namespace engine::detail
