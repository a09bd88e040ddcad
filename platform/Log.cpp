/*
 * One mutex guards the sink and the writing of a line. logf formats its text and passes it to
 * logLine, which calls the sink with the mutex held; a sink must therefore not log or call
 * setLogSink.
 */
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& sinkRef() {
  static LogSink sink;
  return sink;
}
}  // namespace

void logLine(std::string_view line) {
  std::lock_guard lock(logMutex());
  if (auto& sink = sinkRef()) {
    sink(std::string(line));
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Formatting consumes a va_list, so the measuring pass takes the copy and args stays fresh for
  // the second pass.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  logLine(text);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(logMutex());
  LogSink previous = std::move(sinkRef());
  sinkRef() = std::move(sink);
  return previous;
}

}  // namespace platform
