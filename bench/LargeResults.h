#pragma once
// The result set the results-screen benchmarks share: 60,000 groups (or as
// many as asked) of two to four copies across four kinds, and one group of
// 10,000 copies in the middle.
#include <memory>
#include <string>

#include "engine/ScanState.h"

namespace bench {

// Fills state.duplicateMainArray; returns the 10,000-copy group.
inline std::shared_ptr<engine::duplicates> fillLargeResults(engine::ScanState& state, int groups = 60000) {
  const char* kinds[] = {".jpg", ".txt", ".mov", ".zip"};
  const int64_t codes[] = {engine::kKindPhoto, engine::kKindText, engine::kKindMedia, engine::kKindArchive};
  double date = 1.5e9;
  for (int g = 0; g < groups; ++g) {
    auto group = std::make_shared<engine::duplicates>();
    const int copies = 2 + g % 3;
    const std::string name = "IMG_" + std::to_string(g * 7919 % 100000) + kinds[g % 4];
    for (int c = 0; c < copies; ++c)
      group->listAll.push_back(engine::duplicateFile::initWithURL(
          "/home/user/" + std::string(c ? "Backup/" : "Pictures/") + "Album " + std::to_string(g % 500) + "/" + name,
          date += 1));
    group->original = group->listAll.front()->urlFile;
    group->sizeFile = 4096 + g;
    group->type = codes[g % 4];
    state.duplicateMainArray.push_back(group);
  }
  auto big = std::make_shared<engine::duplicates>();
  for (int c = 0; c < 10000; ++c)
    big->listAll.push_back(engine::duplicateFile::initWithURL("/home/user/Cache/thumb-" + std::to_string(c) + ".png", date += 1));
  big->original = big->listAll.front()->urlFile;
  big->sizeFile = 512;
  big->type = engine::kKindPhoto;
  state.duplicateMainArray.insert(state.duplicateMainArray.begin() + groups / 2, big);
  return big;
}

}  // namespace bench
