#pragma once
// How a copy's date is shown: with the word for the date its group is
// ordered by, since groups on disks without birth times use another.
#include <string>

#include "engine/Records.h"

namespace review {

// "created" or "modified".
std::string dateBasisWord(engine::DateBasis basis);
// "Created <date>" or "Modified <date>", in the user's short date format.
std::string copyDateText(const engine::duplicates& group, const engine::duplicateFile& copy);

}  // namespace review
