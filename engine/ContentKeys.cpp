#include "engine/ContentKeys.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/Digest.h"

namespace engine {

std::string md5(std::string_view text) { return platform::md5Hex(text); }

std::optional<std::string> fileDigest(const std::string& path) { return platform::fileMd5(path); }

std::string fileKey(const std::string& path) {
  auto d = fileDigest(path);
  return d ? *d : std::string(kNoHash);
}

std::string sizeKey(int64_t bytes, std::string_view extension) {
  std::string text = std::to_string(bytes);
  text.append(extension);
  return md5(text);
}

std::string pathKey(std::string_view path) { return md5(path); }

std::string createRandomBytes() {
  static std::atomic<uint64_t> sequence{0};
  using namespace std::chrono;
  const double now = duration<double>(system_clock::now().time_since_epoch()).count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f#%llu", now,
                static_cast<unsigned long long>(sequence.fetch_add(1, std::memory_order_relaxed)));
  return buf;
}

}  // namespace engine
