#pragma once
// Finds the copies that are clones of each other (copy-on-write file systems
// share their extents) and numbers them in their group's storageId.
#include <atomic>

#include "engine/Records.h"

namespace engine {

// Looks only at regular files on file systems that can share extents; a copy
// whose extents cannot be read keeps storageId 0.
void markSharedStorage(const GroupList& groups, const std::atomic<bool>* stop = nullptr);

}  // namespace engine
