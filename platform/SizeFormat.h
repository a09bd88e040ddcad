#pragma once
// Every size text of the program comes from here.
#include <cstdint>
#include <string>

namespace platform {

enum class ByteCountStyle {
  Decimal,  // 1000 bytes to the kilobyte
  Binary,   // 1024 bytes to the kilobyte
};

// The byte-count renderer: "Zero KB", "1 byte", "999 bytes", "1 KB", "1.5 KB",
// "12.3 MB", "4.08 GB": whole bytes below a kilobyte, then at most three
// significant digits without trailing zeros.
std::string stringFromByteCount(int64_t bytes, ByteCountStyle style);

// The four rules.
std::string convertNumberToString(int64_t bytes);   // decimal; zero is "0 Byte"
std::string popoverSizeString(int64_t bytes);       // decimal; zero is "0 byte"
std::string preferenceSizeString(int64_t bytes);    // binary; zero is "0 byte"
std::string plainSizeString(int64_t bytes);         // decimal; zero is "Zero KB"

// The separator of the fraction digits, "." unless the program's locale asks
// for another; set once at start-up, before any size is shown.
void setDecimalSeparator(std::string separator);

}  // namespace platform
