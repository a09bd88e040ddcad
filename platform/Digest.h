#pragma once
// MD5 (RFC 1321) digests as 32 lower-case hex digits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

using Md5Digest = std::array<uint8_t, 16>;

std::string md5Hex(std::string_view bytes);
// The same digest, as its 16 bytes.
Md5Digest md5Of(std::string_view bytes);

// The MD5 of a regular file's whole content, streamed through a fixed buffer.
// Nothing when the file cannot be opened, is not a regular file (a FIFO or a
// device would block or never end), or a read fails.
std::optional<std::string> fileMd5(const std::string& path);
// The same for a file already opened by the caller.
std::optional<std::string> fileMd5Fd(int fd);

// Reads through fileMd5 and friends use buffers of this size.
constexpr size_t kDigestBufferSize = 256 * 1024;

// Fast non-cryptographic hash (XXH3, 64 bits) of a byte range, for cheap
// partial comparisons before a full digest.
unsigned long long fastHash64(const void* data, size_t size, unsigned long long seed = 0);
// The same, 128 bits (XXH3): for telling whole trees or results apart.
std::pair<uint64_t, uint64_t> fastHash128(const void* data, size_t size, unsigned long long seed = 0);

// What tells this build of the program from every other: its ELF build ID,
// in hex; empty when the program has none.
const std::string& programBuildId();

}  // namespace platform
