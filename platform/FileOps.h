#pragma once
// File-system changes made on the user's behalf: atomic renames, temporary
// siblings, deep deletion that never follows links or leaves its file system.
// Every call returns 0 or an errno value.
#include <sys/types.h>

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

// Changes relative to an open folder (AT_FDCWD for plain paths). Links are
// never followed.
int unlinkAt(int dirFd, const std::string& name);
int removeFolderAt(int dirFd, const std::string& name);
int linkAt(int fromDir, const std::string& from, int toDir, const std::string& to);
int symlinkAt(const std::string& target, int dirFd, const std::string& name);
int makeFolderAt(int dirFd, const std::string& name, mode_t mode);
// A new regular file (O_EXCL) opened for writing; `fd` gets its descriptor.
int createFileAt(int dirFd, const std::string& name, mode_t mode, int& fd);
// Replaces whatever `to` names.
int renameAt(int fromDir, const std::string& from, int toDir, const std::string& to);
// renameat2 without replacing (EEXIST when `to` exists).
int renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to);
// Renames the entry to a fresh hidden name in the same folder; `aside` gets it.
int renameAside(int dirFd, const std::string& name, std::string& aside);
// A fresh hidden name near `name`, for an item made and renamed later.
std::string temporaryName(const std::string& name);

// Of an open item.
int setModeOf(int fd, mode_t mode);
int setOwnerOf(int fd, uid_t owner, gid_t group);
// Access and modification times; UTIME_OMIT in tv_nsec leaves one as it is.
int setTimesOf(int fd, const struct timespec& accessed, const struct timespec& modified);

// Tests make chosen changes fail: the hook gets the call's name (as above)
// and the name it acts on (a rename's source, a new link's or folder's
// name; never setModeOf and the like), and returns an errno value to fail with, or 0 to let
// the call run. An empty hook removes it. Not for use while calls run.
using FaultHook = std::function<int(std::string_view call, const std::string& name)>;
void setFaultHook(FaultHook hook);

// Writes bytes to a new file (O_EXCL, mode 0666 less the umask) and closes it.
int writeNewFile(const std::string& path, std::string_view bytes);
// The same for a name in an open folder.
int writeNewFileAt(int dirFd, const std::string& name, std::string_view bytes);

}  // namespace platform
