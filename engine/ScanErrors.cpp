/*
 * Writes the log lines for items a scan could not read, and closes the scan with a count of those
 * past kLogged.
 */
#include "engine/ScanErrors.h"

#include "platform/FileOps.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace engine::detail {

void ScanErrors::write(std::string_view path, int error, const char* what) {
  const std::string shown = platform::displayText(path);
  if (error == 0) platform::logf("%s: %s", shown.c_str(), what);
  else platform::logf("%s: %s (%s)", shown.c_str(), what, platform::errorText(error).c_str());
}

void ScanErrors::finish() const {
  const uint64_t n = failed();
  // At 103 failures the line says 3 more; at exactly 100 there is none.
  if (n > kLogged)
    platform::logf("\xe2\x80\xa6 and %llu more items could not be read", static_cast<unsigned long long>(n - kLogged));
}

}  // namespace engine::detail
