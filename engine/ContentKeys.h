#pragma once
// The digests and the text forms of content keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kNoHash = "NOHash";    // a file whose digest could not be made
inline constexpr std::string_view kNoHashFolder = "NOHASH";  // what an empty folder's key digests

// String digest: MD5 of the text's bytes, 32 lower-case hex digits.
std::string md5(std::string_view text);
// File digest of a regular file's whole content; nothing when it cannot be made.
std::optional<std::string> fileDigest(const std::string& path);
// The file's key: its digest, or "NOHash".
std::string fileKey(const std::string& path);
// Size key: digest of the byte total followed by the extension as given.
std::string sizeKey(int64_t bytes, std::string_view extension);
// Path key: digest of the path text; matches no other item.
std::string pathKey(std::string_view path);
// Placeholder: the time as "%f" seconds, then a sequence number, so two made
// in the same microsecond still differ; the "." and "#" never occur in a digest.
std::string createRandomBytes();

}  // namespace engine
