// The scan core's two entry points over the stages (ScanStages.h).
#include "engine/ScanCore.h"

#include <malloc.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "engine/CandidateTableImpl.h"
#include "engine/KeptResult.h"
#include "engine/Parallel.h"
#include "engine/ScanStages.h"
#include "platform/ContentCache.h"
#include "platform/HeapRoom.h"
#include "platform/Log.h"

namespace engine {

void fillCandidateTable(const std::vector<std::string>& items, const PreferenceSnapshot& prefs,
                        const WalkOptions& options, ScanCounters& counters, const std::atomic<bool>& stop,
                        CandidateTable& table) {
  auto& t = table.impl();
  t.finishCacheWrite();  // the last scan's writes land before this one asks
  t.failure.clear();
  t.itemErrors.reset();
  try {
    std::vector<uint32_t> pending = detail::walk(t, items, prefs, options, counters, stop);
    {
      // The table's size, which the sweeps after the walk share out by.
      constexpr size_t kBlock = size_t(1) << 16;
      std::atomic<size_t> inTable{0};
      detail::parallelFor((t.nodes.size() + kBlock - 1) / kBlock, 0, [&](size_t b) {
        size_t n = 0;
        for (size_t i = b * kBlock, end = std::min(t.nodes.size(), i + kBlock); i < end; ++i)
          n += (t.nodes[i].flags & detail::kInTable) != 0;
        inTable.fetch_add(n, std::memory_order_relaxed);
      });
      t.inTable = inTable.load();
    }
    if (!stop.load())
      t.kept = detail::findKept(t, items, prefs, options, detail::contentCacheFor(prefs, options), stop);
    const bool reused = t.kept && t.kept->found;
    if (reused) {
      // Every file the result rests on was answered by the cache.
      counters.cacheHits.fetch_add(t.kept->found->cacheLooked, std::memory_order_relaxed);
      counters.resultReused.store(true, std::memory_order_relaxed);
      platform::logf("the result kept from the last scan of this tree is used (%zu groups)",
                     t.kept->found->groups.size());
    } else if (!stop.load()) {
      const uint64_t met = t.itemErrors.met();
      const uint64_t asked = counters.cacheHits.load() + counters.cacheMisses.load();
      detail::makeContentKeys(t, std::move(pending), prefs, options, counters, stop);
      if (t.kept) {
        // A file that could not be read, changed or vanished would make
        // another scan of the same tree read it again.
        t.kept->keepable =
            t.itemErrors.met() == met && t.kept->cache->keepsResultsChangedAt(t.kept->stamp.newestNanos);
        t.kept->cacheLooked = counters.cacheHits.load() + counters.cacheMisses.load() - asked;
      }
    }
    if (!stop.load()) {
      if (options.variant != WalkOptions::Variant::Photo && !reused) detail::makeFolderKeys(t);
    }
  } catch (const std::exception& e) {
    // Out of memory or table space: the scan ends with nothing to group,
    // the table's memory given back before the reason is written down.
    const char* why = e.what();
    t.clear();
    t.failure = why && *why ? why : "out of memory";
    platform::logf("the scan gave up: %s", t.failure.c_str());
  }
  t.itemErrors.finish();
  // What the workers' arenas held for the walk and the content pass goes
  // back before the grouping pass needs its own.
  malloc_trim(0);
}

const std::string& CandidateTable::failure() const { return impl_->failure; }

GroupList makeGroupRecords(FoundGroups&& found, const std::atomic<bool>& stop) {
  std::vector<FoundGroup>& groups = found.groups;
  GroupList out(groups.size());
  // The heap room below stays, and the records grow into it; the trim at
  // the end gives back what is left.
  const platform::TrimHold hold;
  // A record is little work: a thread for every 64 groups at most.
  const unsigned threads = detail::threadsFor(groups.size(), 64);
  // Each worker's share of the records' room, made before they are: a
  // record and its copies are a few small allocations each.
  size_t copies = 0;
  for (const FoundGroup& g : groups) copies += g.paths.size();
  const size_t room = (groups.size() * (sizeof(duplicates) + 64) + copies * (sizeof(duplicateFile) + 48)) / threads;
  detail::parallelFor(threads, threads, [&](size_t) { platform::makeHeapRoom(room); });
  // From the end, what the records have taken given back behind them: at a
  // million files the groups' array and their members' lists are 35 MiB
  // that would stay beside the finished records. Each slice is half of what
  // is left, and what stays at the end is an eighth at most. Their pages go,
  // not the arrays: moving the rest into smaller ones took longer than the
  // slice's records. A slice's members are the tail of the members' arrays.
  auto shrinkTo = [](auto& array, size_t size) {
    array.resize(size);
    platform::givePagesBack(array.data() + size, array.data() + array.capacity());
  };
  constexpr size_t kLastSlice = 8;
  const size_t last = std::max<size_t>(1, (groups.size() + kLastSlice - 1) / kLastSlice);
  while (!groups.empty() && !stop.load()) {
    const size_t slice = groups.size() <= last ? groups.size() : std::max(last, groups.size() / 2);
    const size_t from = groups.size() - slice;
    const auto members = static_cast<size_t>(groups[from].paths.data() - found.paths.data());
    detail::parallelForBlocks(groups.size() - from, 64, threads, [&](size_t k) {
      const size_t i = from + k;
      if (stop.load(std::memory_order_relaxed)) return;
      out[i] = duplicates::initWithURL(groups[i].paths, groups[i].size, groups[i].seen, groups[i].created);
      out[i]->matchedBy = groups[i].matchedBy;
    });
    shrinkTo(groups, from);
    shrinkTo(found.paths, members);
    shrinkTo(found.seen, members);
    shrinkTo(found.created, members);
  }
  found.clear();
  if (stop.load()) out.clear();
  // What the records' making freed on the heap can go back now.
  malloc_trim(0);
  return out;
}

}  // namespace engine
