#pragma once
// The proof removal needs before it destroys a copy: the kept copy holds the
// same bytes. A digest match is not proof (collisions can be made on purpose),
// so files are compared byte for byte.
#include <string>
#include <vector>

namespace removal {

struct ContentMatch {
  bool same = false;
  std::string reason;  // why not, for the user
  // Folders: each regular file of the copy with the kept file it equals.
  std::vector<std::pair<std::string, std::string>> filePairs;
};

// Two regular files, byte for byte (hard links of one file are equal at once).
ContentMatch compareFiles(const std::string& copy, const std::string& kept);

// Whether `kept` holds everything `copy` holds, so deleting `copy` loses
// nothing. Names do not matter, as for the scan's folder key: each item of
// the copy, hidden ones included, must have an equal item of its own in the
// kept folder (files byte for byte, symbolic links by target, sub-folders
// recursively by the same rule). Items are paired by name first, then by
// content. The kept folder may hold more. A copy reaching into another file
// system is refused.
ContentMatch folderHeldBy(const std::string& copy, const std::string& kept);

}  // namespace removal
