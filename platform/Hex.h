#pragma once
// Bytes as lower-case hex digits: digests in texts, and the escapes in texts
// shown or written.
#include <cstddef>
#include <string>

namespace platform {

// Appends `prefix`, then `b` as two hex digits.
inline void appendHexByte(std::string& out, const char* prefix, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// `n` bytes as 2n hex digits.
inline std::string hexText(const unsigned char* bytes, size_t n) {
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) appendHexByte(out, "", bytes[i]);
  return out;
}

}  // namespace platform
