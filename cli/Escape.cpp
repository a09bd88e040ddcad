#include "cli/Escape.h"

#include <cstdint>

namespace cli {
namespace {

const char kHex[] = "0123456789abcdef";

void appendHexByte(std::string& out, const char* prefix, unsigned char b) {
  out += prefix;
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;  // continuation byte, overlong lead C0/C1, or F5..FF
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!isContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return len;
}

std::string jsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (b < 0x20) appendHexByte(out, "\\u00", b);
          else out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    const size_t len = utf8SequenceLength(s.substr(i));
    if (len == 0) {
      appendHexByte(out, "\\udc", b);
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  out += '"';
  return out;
}

std::string terminalText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '\\') {
      out += "\\\\";
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      appendHexByte(out, "\\x", b);
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else {
      const size_t len = utf8SequenceLength(s.substr(i));
      // U+0080..U+009F (C2 80..C2 9F) are C1 controls: some terminals obey them.
      const bool c1 = len == 2 && b == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
      if (len == 0 || c1) {
        const size_t n = len == 0 ? 1 : len;
        for (size_t k = 0; k < n; ++k) appendHexByte(out, "\\x", static_cast<unsigned char>(s[i + k]));
        i += n;
      } else {
        out.append(s.substr(i, len));
        i += len;
      }
    }
  }
  return out;
}

}  // namespace cli
