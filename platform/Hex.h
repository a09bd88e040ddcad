#pragma once
// Bytes as lower-case hex digits, for the escapes in texts shown or written.
#include <string>

namespace platform {

// Appends `prefix`, then `b` as two hex digits.
inline void appendHexByte(std::string& out, const char* prefix, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

}  // namespace platform
