#pragma once
// Listed paths as the file system spells them. A folder that ignores case
// (ext4 casefold, FAT and exFAT drivers) opens "Photo.JPG" as "photo.jpg",
// and some drivers even give each spelling its own inode number: two
// spellings of one item must not become two copies of it.
#include <string>
#include <vector>

namespace platform {

// Each absolute path with the links in its folders resolved and every name
// replaced by the entry its folder lists (byte-equal when one exists, else
// the single entry that is the same item or differs only in ASCII case).
// Paths that cannot be resolved stay as given.
std::vector<std::string> exactSpellings(const std::vector<std::string>& absolutePaths);

}  // namespace platform
