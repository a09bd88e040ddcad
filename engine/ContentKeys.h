#pragma once
// The scan's content keys: binary from the digester to the table, with a
// text form for tests and logs.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Digest.h"

namespace platform {
struct ContentSize;
}

namespace engine {

inline constexpr std::string_view kNoHashFolder = "NOHASH";  // what an empty folder's key digests

namespace detail {

enum class KeyForm : uint8_t {
  None = 0,  // no key (yet)
  File,      // MD5 of the content
  Inode,     // the only content of its size and first/last blocks: the file's identity stands in
  Size,      // MD5 of the byte total and the extension
  Folder,    // MD5 of the sorted child keys
  Unique,    // matches nothing: placeholder, path key, no digest, unreadable, partial sum
};

struct Key {
  KeyForm form = KeyForm::None;
  std::array<uint8_t, 16> digest{};
  bool comparable() const { return form != KeyForm::None && form != KeyForm::Unique; }
  bool operator==(const Key& o) const { return form == o.form && digest == o.digest; }
  bool operator<(const Key& o) const {
    if (form != o.form) return form < o.form;
    return std::memcmp(digest.data(), o.digest.data(), digest.size()) < 0;
  }
};

Key uniqueKey();
Key digestKey(KeyForm form, const platform::Md5Digest& digest);
// The key of a text's digest (a folder's children, a size).
Key textKey(KeyForm form, std::string_view text);
Key fileKey(const platform::Md5Digest& digest);
// A size key: the byte total followed by the extension as given; a partial
// sum compares nothing.
Key sizeKeyOf(const platform::ContentSize& sum, std::string_view extension);
Key inodeKey(uint64_t device, uint64_t inode);

// "file:", "inode:", "size:" or "folder:" and the digest in hex; "unique" or
// "none" alone.
std::string keyText(const Key& key);

}  // namespace detail

// Text forms of the digests behind keys, for comparing with keyText.
// String digest: MD5 of the text's bytes, 32 lower-case hex digits.
std::string md5(std::string_view text);
// Size key digest: of the byte total followed by the extension as given.
std::string sizeKey(int64_t bytes, std::string_view extension);

}  // namespace engine
