#pragma once
// File-system changes made on the user's behalf: atomic renames, temporary
// siblings, deep deletion that never follows links or leaves its file system.
// Every call returns 0 or an errno value.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// strerror text of an errno value.
std::string errorText(int error);

// Path bytes escaped as in URLs: letters, digits, "-._~" and "/" stay, every
// other byte becomes %XX. Used for file:// URLs and trash records.
std::string percentEncodePath(std::string_view path);
// "file://" followed by the encoded absolute path.
std::string fileUrlFromPath(std::string_view absolutePath);

// Creates a new item next to `near` (same folder, so a later rename stays on
// one file system) under a fresh hidden name. `create` makes the item at the
// candidate path and returns 0 or errno; names already taken are skipped.
// On success `made` holds the path.
int createTemporarySibling(const std::string& near, const std::function<int(const std::string&)>& create,
                           std::string& made);

// rename(2) that refuses to replace an existing item (EEXIST).
int renameNoReplace(const std::string& from, const std::string& to);
// Swaps two items atomically; EINVAL or ENOSYS where the file system cannot.
int renameExchange(const std::string& a, const std::string& b);

// Deletes an item; a folder with everything below it. Links are removed, never
// followed, and nothing on another file system is entered. Goes on past
// failures and returns the first; `failedPath` (when given) names its item.
int removeTree(const std::string& path, std::string* failedPath = nullptr);

// Writes bytes to a new file (O_EXCL, mode 0666 less the umask) and closes it.
int writeNewFile(const std::string& path, std::string_view bytes);
// The same for a name in an open folder.
int writeNewFileAt(int dirFd, const std::string& name, std::string_view bytes);

}  // namespace platform
