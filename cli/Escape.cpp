/*
 * Escapes raw path bytes for output. The JSON form and the UTF-8 check come from review;
 * terminalText() walks the bytes once, copying valid characters whole and escaping the rest.
 */
#include "cli/Escape.h"

#include <cstdint>

#include "platform/Hex.h"
#include "review/ResultsFile.h"

namespace cli {

using platform::appendHexByte;

size_t utf8SequenceLength(std::string_view s) { return review::utf8SequenceLength(s); }

std::string jsonString(std::string_view s) { return review::jsonString(s); }

std::string terminalText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Doubling keeps a name that really contains the text \x41 distinct from an escaped byte.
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
        // An invalid byte is escaped alone and the check resumes at the next one; a C1 control
        // such as C2 85 has both its bytes escaped.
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
