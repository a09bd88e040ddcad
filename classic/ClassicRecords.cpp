#include "classic/ClassicRecords.h"

namespace classic {

std::optional<std::string> kindNameForCode(std::optional<int64_t> code) {
  if (!code) return std::nullopt;
  switch (*code) {
    case engine::kKindFolder: return std::string("Folder");
    case engine::kKindPhoto: return std::string("Photo");
    case engine::kKindMedia: return std::string("Media");
    case engine::kKindText: return std::string("Text");
    default: return std::string("Other");
  }
}

std::optional<std::string> kindNameFor(const std::string& path, const platform::FactsSource& fs) {
  return kindNameForCode(engine::kindCodeFor(path, fs));
}

// Every copy of the classic flow's state is made by makeGroupRecord.
int64_t FileSize(const engine::duplicateFile& e) { return static_cast<const ClassicEntry&>(e).groupSize; }

std::optional<std::string> type(const engine::duplicateFile& e) { return static_cast<const ClassicEntry&>(e).kind; }

Entry original(const engine::duplicates& g) {
  for (const auto& e : g.listAll)
    if (e->urlFile == g.original) return e;
  return g.listAll.empty() ? nullptr : g.listAll.front();
}

std::string originalType(const engine::duplicates& g) {
  auto o = original(g);
  if (!o) return "Other";
  return type(*o).value_or("Other");
}

namespace {
// The engine's record builder dates and orders the copies; each copy is then
// given its classic fields.
Group classicFields(Group group, int64_t size, const platform::FactsSource& fs) {
  for (auto& copy : group->listAll) {
    auto entry = std::make_shared<ClassicEntry>();
    static_cast<engine::duplicateFile&>(*entry) = *copy;
    entry->groupSize = size;
    // The kind as the scan saw the item: no look-up per copy.
    if (entry->seen.known) {
      platform::FileFacts facts;
      facts.kind = entry->seen.kind;
      entry->kind = kindNameForCode(engine::kindCodeFor(entry->urlFile, facts));
    } else {
      entry->kind = kindNameFor(entry->urlFile, fs);
    }
    copy = std::move(entry);
  }
  if (!group->listAll.empty()) group->original = group->listAll.front()->urlFile;
  return group;
}
}  // namespace

Group makeGroupRecord(const std::vector<std::string>& paths, int64_t size,
                      const std::vector<engine::FileIdentity>& seen, const platform::FactsSource& fs) {
  return classicFields(engine::duplicates::initWithURL(paths, size, seen, fs), size, fs);
}

Group makeGroupRecord(std::vector<std::string> paths, int64_t size, const std::vector<engine::FileIdentity>& seen,
                      const std::vector<std::optional<double>>& created, const platform::FactsSource& fs) {
  return classicFields(engine::duplicates::initWithURL(std::move(paths), size, seen, created, fs), size, fs);
}

}  // namespace classic
