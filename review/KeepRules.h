#pragma once
// Pieces of the keep rules shared by the results screen and the command line:
// which copies a folder holds, and the stored choice of date.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Records.h"
#include "engine/Selection.h"

namespace platform {
class UserDefaults;
}

namespace review {

// Whether path is folder itself or lies below it, component by component:
// /a/b holds /a/b/c but not /a/bc. Both are absolute, normal paths.
bool isInsideFolder(std::string_view path, std::string_view folder);
// The first folder of `folders` that holds a copy of the group, or nothing.
std::optional<size_t> firstFolderHolding(const engine::duplicates& group, const std::vector<std::string>& folders);
// The copies of the group that keeping those in `folder` gives up, in the
// group's order: the copies outside it, less those that share their storage
// with a copy inside it unless `includeShared` (removing them frees nothing).
engine::CopyList givenUpForFolder(const engine::duplicates& group, std::string_view folder, bool includeShared);

// The bytes removing the selection would free: a copy that shares its
// storage with a copy that stays frees nothing, and clones removed together
// free their storage once.
int64_t bytesFreedBy(const engine::GroupList& groups, const engine::CopyList& selection);
// Whether the copy shares its storage with a copy of the group that stays.
bool sharesStorageWithKeptCopy(const engine::duplicates& group, const engine::duplicateFile& copy,
                               const engine::Selection& selection);

// The preference key of the date Keep Newest / Keep Oldest use, and its two
// values ("created", the default, or "modified").
inline constexpr const char* kKeepByDateKey = "keepByDate";
std::optional<engine::DateBasis> dateBasisNamed(std::string_view name);
engine::DateBasis storedKeepBy(const platform::UserDefaults& defaults);

}  // namespace review
