/*
 * Maps engine kind codes to kind names and builds and reads group records through the engine's own
 * types. A group's kind comes from its reference copy, so the name lookup and the reference lookup
 * meet in the group's kind.
 */
#include "classic/ClassicRecords.h"

namespace classic {

std::optional<std::string> kindNameForCode(std::optional<int64_t> code) {
  if (!code) return std::nullopt;
  switch (*code) {
    case engine::kKindFolder: return std::string("Folder");
    case engine::kKindPhoto: return std::string("Photo");
    case engine::kKindMedia: return std::string("Media");
    case engine::kKindText: return std::string("Text");
    // Archives and unlisted codes end here; a missing code has already returned as no name.
    default: return std::string("Other");
  }
}

std::optional<std::string> kindNameFor(const std::string& path, const platform::FactsSource& fs) {
  return kindNameForCode(engine::kindCodeFor(path, fs));
}

Entry original(const engine::duplicates& g) {
  for (const auto& e : g.listAll)
    if (e->urlFile == g.original) return e;
  // Null for an empty group, so callers must check.
  return g.listAll.empty() ? nullptr : g.listAll.front();
}

std::string originalType(const engine::duplicates& g) {
  auto o = original(g);
  if (!o) return "Other";
  // A copy without a kind counts as "Other", as does an empty group above.
  return type(*o).value_or("Other");
}

Group makeGroupRecord(const std::vector<std::string>& paths, int64_t size,
                      std::span<const engine::FileIdentity> seen, const platform::FactsSource& fs) {
  return engine::duplicates::initWithURL(paths, size, seen, fs);
}

Group makeGroupRecord(std::vector<std::string> paths, int64_t size, std::span<const engine::FileIdentity> seen,
                      std::span<const std::optional<double>> created, const platform::FactsSource& fs) {
  return engine::duplicates::initWithURL(std::move(paths), size, seen, created, fs);
}

}  // namespace classic
