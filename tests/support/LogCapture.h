/*
 * Swaps in a log sink that stores lines under a mutex, and puts the previous sink back on
 * destruction. Overlapping captures must therefore end in reverse order of their start.
 */
#pragma once
// Captures the diagnostic log while it lives; safe to feed from scan threads.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture() {
    previous_ = platform::setLogSink([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { platform::setLogSink(previous_); }
  // The installed sink holds this object's address, so the object must stay where it was made.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    // Matches whole lines exactly; part of a line does not count.
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
  }
  bool has(const std::string& line) const { return count(line) > 0; }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  platform::LogSink previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
