#pragma once
// A folder's total for display: unlike contentSize, which stops at the first
// item it cannot read (a size key must not be built from part of a folder),
// this goes on past unreadable items and says that the sum is partial.
#include <cstdint>
#include <string>

#include "platform/FileFacts.h"

namespace platform {

struct FolderTotal {
  uint64_t bytes = 0;
  uint64_t skipped = 0;  // items that could not be read (folders count once)
  bool unreadable = false;  // the folder itself could not be opened
  bool partial() const { return skipped > 0; }
};

FolderTotal folderTotal(const std::string& folder, SizeResource resource);

}  // namespace platform
