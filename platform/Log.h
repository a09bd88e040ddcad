#pragma once
// The one diagnostic log: plain lines, no levels. Goes to stderr unless a sink
// is installed (tests capture lines this way).
#include <functional>
#include <string>
#include <string_view>

namespace platform {

void logLine(std::string_view line);
// printf-style; %@ is not supported, callers pass the object's text with %s.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string&)>;
// Returns the previous sink; an empty sink restores stderr.
LogSink setLogSink(LogSink sink);

}  // namespace platform
