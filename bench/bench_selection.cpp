// The results screen's model at scale: 60,000 groups of two to four copies
// and one group of 10,000 copies, Keep Oldest applied (about 130,000 copies
// selected). Each case is one user step or one paint's worth of model work.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "LargeResults.h"
#include "classic/ClassicModel.h"
#include "platform/UserDefaults.h"
#include "removal/RemovalSummary.h"
#include "review/ResultList.h"
#include "review/ui/ResultCells.h"

namespace {

struct Results {
  engine::ScanState state;
  review::NullResultObserver screen;
  review::ImmediateScheduler scheduler;
  review::ResultList list{state, screen, scheduler};
  std::shared_ptr<engine::duplicates> big;

  Results() {
    big = bench::fillLargeResults(state);
    list.getDiplayListAndReloadMainList();
    list.AutoSelectAction(false);
  }
  int64_t rowOfBig() const {
    const auto& d = state.duplicateDisplayArray;
    return std::find(d.begin(), d.end(), big) - d.begin();
  }
};

Results& results() {
  static Results r;
  return r;
}

void IsSelected(benchmark::State& s) {
  auto& r = results();
  const auto& copy = *r.big->listAll.back();  // not selected: the whole selection is looked at
  for (auto _ : s) benchmark::DoNotOptimize(r.list.isSelected(copy));
}
BENCHMARK(IsSelected);

// What a paint of the big group's row asks: its selected count.
void SelectedCountOfBigGroup(benchmark::State& s) {
  auto& r = results();
  for (auto _ : s) benchmark::DoNotOptimize(r.list.selectedCountIn(*r.big));
}
BENCHMARK(SelectedCountOfBigGroup)->Unit(benchmark::kMillisecond);

// The removal sheet's figures for the selection, and the notes line's space
// that keeping one copy of each frees (summed with every rebuild).
void RemovalSheetFigures(benchmark::State& s) {
  auto& r = results();
  for (auto _ : s)
    benchmark::DoNotOptimize(removal::removalFigures(removal::RemovalMethod::MoveToTrash, r.state.duplicateMainArray,
                                                     r.state.duplicateSelectedArray));
}
BENCHMARK(RemovalSheetFigures)->Unit(benchmark::kMillisecond);

void ReclaimableSpace(benchmark::State& s) {
  auto& r = results();
  for (auto _ : s) benchmark::DoNotOptimize(removal::reclaimableBytes(r.state.duplicateMainArray));
}
BENCHMARK(ReclaimableSpace)->Unit(benchmark::kMillisecond);

// Keep copies in folder…: every group has a copy in the chosen folder.
void KeepInFolderEverywhere(benchmark::State& s) {
  auto& r = results();
  for (auto _ : s) {
    s.PauseTiming();
    r.list.AutoSelectAction(false);
    s.ResumeTiming();
    r.list.keepInFolders({"/home/user/Backup"});
  }
  r.list.AutoSelectAction(false);
}
BENCHMARK(KeepInFolderEverywhere)->Unit(benchmark::kMillisecond);

// Keep copies in folder… on one group of 10,000 copies, half of them in the
// folder, each on storage of its own (as on a copy-on-write disk): every copy
// outside is checked against those inside for shared storage.
struct SplitGroup {
  engine::ScanState state;
  review::NullResultObserver screen;
  review::ImmediateScheduler scheduler;
  review::ResultList list{state, screen, scheduler};
  platform::MemoryUserDefaults defaults;
  classic::NullClassicObserver classicScreen;
  classic::ClassicModel classic{state, defaults, classicScreen};

  SplitGroup() {
    auto g = std::make_shared<engine::duplicates>();
    double date = 1e9;
    for (uint32_t c = 0; c < 10000; ++c) {
      auto copy = engine::duplicateFile::initWithURL((c % 2 ? "/home/user/Keep/" : "/home/user/Other/") +
                                                         std::to_string(c) + ".jpg",
                                                     date += 1);
      copy->storageId = c + 1;
      g->listAll.push_back(copy);
    }
    g->original = g->listAll.front()->urlFile;
    g->sizeFile = 4096;
    g->type = engine::kKindPhoto;
    state.duplicateMainArray.push_back(g);
    list.getDiplayListAndReloadMainList();
  }
};

void KeepInFolderSplitsBigGroup(benchmark::State& s) {
  static SplitGroup r;
  for (auto _ : s) r.list.keepInFolders({"/home/user/Keep"});
}
BENCHMARK(KeepInFolderSplitsBigGroup)->Unit(benchmark::kMillisecond);

void ClassicKeepInFolderSplitsBigGroup(benchmark::State& s) {
  static SplitGroup r;
  r.classic.FilterItemList();
  for (auto _ : s) r.classic.keepInFoldersAction({"/home/user/Keep"});
}
BENCHMARK(ClassicKeepInFolderSplitsBigGroup)->Unit(benchmark::kMillisecond);

void KeepOldestEverywhere(benchmark::State& s) {
  auto& r = results();
  for (auto _ : s) r.list.AutoSelectAction(false);
}
BENCHMARK(KeepOldestEverywhere)->Unit(benchmark::kMillisecond);

// A Keep segment on the big group: out, back in, its row recounted.
void KeepSegmentOnBigGroup(benchmark::State& s) {
  auto& r = results();
  r.list.selectGroupRow(r.rowOfBig());
  int64_t segment = 1;
  for (auto _ : s) r.list.keepSegmentAction(segment = 3 - segment);
}
BENCHMARK(KeepSegmentOnBigGroup)->Unit(benchmark::kMillisecond);

void CopyCheckBoxInBigGroup(benchmark::State& s) {
  auto& r = results();
  r.list.selectGroupRow(r.rowOfBig());
  for (auto _ : s) r.list.checkBoxActionFromTableRow(5000);
}
BENCHMARK(CopyCheckBoxInBigGroup)->Unit(benchmark::kMillisecond);

void RebuildTabAll(benchmark::State& s) {
  auto& r = results();
  for (auto _ : s) {
    r.list.filterUsingTypeAction(engine::kKindPhoto);
    r.list.filterUsingTypeAction(engine::kKindAll);
  }
}
BENCHMARK(RebuildTabAll)->Unit(benchmark::kMillisecond);

void RebuildByName(benchmark::State& s) {
  auto& r = results();
  r.list.typesort = review::kSortName;
  for (auto _ : s) r.list.getDiplayListAndReloadMainList();
}
BENCHMARK(RebuildByName)->Unit(benchmark::kMillisecond);

void RebuildBySelectedCount(benchmark::State& s) {
  auto& r = results();
  r.list.typesort = review::kSortSelected;
  for (auto _ : s) r.list.getDiplayListAndReloadMainList();
  r.list.typesort = review::kSortName;
}
BENCHMARK(RebuildBySelectedCount)->Unit(benchmark::kMillisecond);

void Search(benchmark::State& s) {
  auto& r = results();
  const char* texts[] = {"album 42/", "backup", "thumb-99", "nothing-matches"};
  size_t i = 0;
  for (auto _ : s) r.list.searchFilterAction(texts[i++ % 4]);
  r.list.searchFilterAction("");
}
BENCHMARK(Search)->Unit(benchmark::kMillisecond);

// The cells as the lists paint them: the big group's row and one of its copies.
void PaintBigGroupRow(benchmark::State& s) {
  auto& r = results();
  review::duplicateListRow cell;
  const int64_t row = r.rowOfBig();
  for (auto _ : s) cell.fill(r.list, row);
}
BENCHMARK(PaintBigGroupRow)->Unit(benchmark::kMillisecond);

void PaintCopyRowOfBigGroup(benchmark::State& s) {
  auto& r = results();
  r.list.selectGroupRow(r.rowOfBig());
  review::sameListRow cell;
  for (auto _ : s) cell.fill(r.list, 9999);
}
BENCHMARK(PaintCopyRowOfBigGroup)->Unit(benchmark::kMicrosecond);

// The classic screen's figures for the same group.
void ClassicGroupFigures(benchmark::State& s) {
  auto& r = results();
  platform::MemoryUserDefaults defaults;
  classic::NullClassicObserver observer;
  classic::ClassicModel model(r.state, defaults, observer);
  // groupFigures reads each entry's classic size: count through the model's own path.
  for (auto _ : s) benchmark::DoNotOptimize(model.selectedCountIn(*r.big));
}
BENCHMARK(ClassicGroupFigures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
