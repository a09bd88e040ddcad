#pragma once
// Path texts are byte strings: Linux names need not be UTF-8.
#include <string>
#include <string_view>

namespace platform {

// The last component, as NSString's lastPathComponent computes it
// ("/a/b/" -> "b", "/" -> "/").
std::string lastPathComponent(std::string_view path);
// The text after the last "." of the last component; empty when there is none.
std::string pathExtension(std::string_view path);
// "/a/b" -> "/a", "/a" -> "/", "/" -> "/".
std::string stringByDeletingLastPathComponent(std::string_view path);
// Absolute and lexically normal ("." and ".." folded, no doubled or trailing
// "/"), without resolving links. Relative paths are taken from the current
// folder.
std::string absoluteNormalPath(std::string_view path);
std::string joinPath(std::string_view folder, std::string_view name);
// Lower-cased ASCII letters only: extensions are compared byte-wise.
std::string asciiLower(std::string_view text);
// A display form for byte paths: invalid UTF-8 sequences become U+FFFD.
std::string displayText(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// The user's home folder, from the password database, HOME as a fallback.
std::string homeFolder();
// $XDG_DATA_HOME, or ~/.local/share when it is unset or empty.
std::string userDataFolder();

}  // namespace platform
