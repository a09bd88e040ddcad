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
// The same, as a view into path.
std::string_view extensionIn(std::string_view path);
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
// An XDG base folder: the variable when it holds an absolute path, else
// `underHome` below the home folder (unset, empty and relative values alike).
std::string xdgFolder(const char* variable, const char* underHome);
// Unsets each XDG base variable that holds a relative path and drops the
// relative entries of XDG_DATA_DIRS and XDG_CONFIG_DIRS, so that Qt's own
// lookups (MIME database, user folders) ignore them too. Changes the
// environment: call at the start of main, before any thread.
void ignoreRelativeXdgFolders();
// $XDG_DATA_HOME, or ~/.local/share.
std::string userDataFolder();
// $XDG_CONFIG_HOME, or ~/.config.
std::string userConfigFolder();

}  // namespace platform
