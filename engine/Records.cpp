#include "engine/Records.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ostream>

#include "platform/Paths.h"
#include "platform/TypeClassifier.h"

namespace engine {

FileIdentity FileIdentity::of(const platform::FileFacts& f) {
  FileIdentity id;
  id.kind = f.kind;
  id.device = f.device;
  id.inode = f.inode;
  id.dataSize = f.dataSize;
  id.modifiedNanos = f.modifiedNanos;
  id.changedNanos = f.changedNanos;
  id.known = true;
  return id;
}

bool FileIdentity::sameItem(const platform::FileFacts& f) const {
  if (!known) return false;
  if (kind != f.kind || device != f.device || inode != f.inode) return false;
  if (kind == platform::ItemKind::Regular)
    return dataSize == f.dataSize && modifiedNanos == f.modifiedNanos && changedNanos == f.changedNanos;
  // A folder's modification time moves when an entry is added, removed or
  // renamed; its size and change time follow its listing and renames, and
  // the content check covers what lies below.
  return modifiedNanos == f.modifiedNanos;
}

bool FileIdentity::sameItemBesidesChangeTime(const platform::FileFacts& f) const {
  FileIdentity relaxed = *this;
  relaxed.changedNanos = f.changedNanos;
  return relaxed.sameItem(f);
}

std::shared_ptr<duplicateFile> duplicateFile::initWithURL(std::string url, double date) {
  return std::make_shared<duplicateFile>(std::move(url), date);
}

duplicateFile::duplicateFile(std::string url, double date)
    : urlFile(std::move(url)), dateFile(date), createdDate(date), modifiedDate(date), createdKnown(true) {}

std::optional<int64_t> kindCodeFor(const std::string& path, const std::optional<platform::FileFacts>& facts) {
  if (!facts) return std::nullopt;
  return kindCodeFor(path, facts->kind);
}

namespace {
// families: the type families of a regular file's extension.
template <typename Families>
std::optional<int64_t> kindCode(platform::ItemKind kind, std::string_view ext, Families&& families) {
  using platform::ItemKind;
  if (kind == ItemKind::Package) return kKindOther;
  if (kind == ItemKind::Folder) return ext == "framework" ? kKindOther : kKindFolder;
  if (kind != ItemKind::Regular) return std::nullopt;
  const platform::TypeFamilies fam = families(ext);
  if (fam.image) return kKindPhoto;
  if (fam.audioVisual) return kKindMedia;
  if (fam.text || fam.sourceCode || fam.pdf) return kKindText;
  if (fam.archive) return kKindArchive;
  return kKindOther;
}

// A group's copies share a few extensions at most (a photo as .jpg and
// .JPG, a file saved as .bin and .dat): the families of the last few are
// kept, and the shared table is asked only for the others.
class GroupKinds {
 public:
  std::optional<int64_t> of(std::string_view path, platform::ItemKind kind) {
    return kindCode(kind, platform::extensionIn(path), [this](std::string_view ext) {
      for (size_t i = 0; i < known_; ++i)
        if (ext_[i] == ext) return families_[i];
      const size_t i = known_ < kKept ? known_++ : next_++ % kKept;
      ext_[i] = ext;
      families_[i] = platform::classifyExtension(ext);
      return families_[i];
    });
  }

 private:
  static constexpr size_t kKept = 4;
  size_t known_ = 0, next_ = 0;
  std::array<std::string, kKept> ext_;
  std::array<platform::TypeFamilies, kKept> families_;
};
}  // namespace

std::optional<int64_t> kindCodeFor(const std::string& path, platform::ItemKind kind) {
  return kindCode(kind, platform::extensionIn(path), [](std::string_view ext) { return platform::classifyExtension(ext); });
}

std::optional<int64_t> kindCodeFor(const std::string& path, const platform::FactsSource& fs) {
  return kindCodeFor(path, fs.facts(path));
}

namespace {
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

std::shared_ptr<duplicates> duplicates::initWithURL(const std::vector<std::string>& paths, int64_t size,
                                                    const platform::FactsSource& fs) {
  return initWithURL(paths, size, {}, fs);
}

std::shared_ptr<duplicates> duplicates::initWithURL(const std::vector<std::string>& paths, int64_t size,
                                                    std::span<const FileIdentity> seen,
                                                    const platform::FactsSource& fs) {
  return initWithURL(paths, size, seen, {}, fs);
}

std::shared_ptr<duplicates> duplicates::initWithURL(std::vector<std::string> paths, int64_t size,
                                                    std::span<const FileIdentity> seen,
                                                    std::span<const std::optional<double>> created,
                                                    const platform::FactsSource& fs) {
  return initWithURL(std::span<std::string>(paths), size, seen, created, fs);
}

std::shared_ptr<duplicates> duplicates::initWithURL(std::span<std::string> paths, int64_t size,
                                                    std::span<const FileIdentity> seen,
                                                    std::span<const std::optional<double>> created,
                                                    const platform::FactsSource& fs) {
  auto group = std::make_shared<duplicates>();
  const double built = nowSeconds();
  // The copies in one allocation: a scan builds hundreds of thousands of
  // them at once. Each copy shares its ownership.
  const auto block = std::make_shared<duplicateFile[]>(paths.size());
  CopyList entries;
  entries.reserve(paths.size());
  GroupKinds kinds;
  for (size_t i = 0; i < paths.size(); ++i) {
    const bool scanned = i < seen.size() && seen[i].known;
    duplicateFile& copy = block[i];
    std::optional<int64_t> kind;
    if (i < created.size() && created[i] && scanned) {
      kind = kinds.of(paths[i], seen[i].kind);
      copy = duplicateFile(std::move(paths[i]), *created[i]);
      copy.seen = seen[i];
      copy.modifiedDate = static_cast<double>(seen[i].modifiedNanos) / 1e9;
    } else {
      const auto facts = fs.facts(paths[i]);
      const bool born = facts && facts->creationSeconds;
      // The kind the scan saw; the facts read now for an item it did not.
      if (scanned) kind = kinds.of(paths[i], seen[i].kind);
      else if (facts) kind = kinds.of(paths[i], facts->kind);
      copy = duplicateFile(std::move(paths[i]), born ? *facts->creationSeconds : built);
      copy.createdKnown = born;
      if (i < seen.size()) copy.seen = seen[i];
      else if (facts) copy.seen = FileIdentity::of(*facts);
      copy.modifiedDate = scanned  ? static_cast<double>(seen[i].modifiedNanos) / 1e9
                          : facts ? static_cast<double>(facts->modifiedNanos) / 1e9
                                  : built;
    }
    copy.groupSize = size;
    copy.kindCode = kind ? static_cast<uint8_t>(*kind) : 0;
    entries.emplace_back(block, &copy);
  }
  group->listAll = std::move(entries);
  group->sizeFile = size;
  orderCopies(*group, DateBasis::Created);
  // The kind the scan saw, like each copy's; read now only for an original it did not see.
  if (!group->listAll.empty()) {
    const duplicateFile& original = *group->listAll.front();
    group->type = original.seen.known ? kinds.of(original.urlFile, original.seen.kind) : kindCodeFor(group->original, fs);
  }
  return group;
}

const std::string& CopyPath::none() {
  static const std::string empty;
  return empty;
}

std::ostream& operator<<(std::ostream& out, const CopyPath& path) { return out << path.str(); }

void orderCopies(duplicates& group, DateBasis wanted) {
  group.orderWanted = wanted;
  const bool allBorn = std::all_of(group.listAll.begin(), group.listAll.end(), [](const auto& c) { return c->createdKnown; });
  const DateBasis used = wanted == DateBasis::Created && allBorn ? DateBasis::Created : DateBasis::Modified;
  group.orderedBy = used;
  for (auto& c : group.listAll) c->dateFile = used == DateBasis::Created ? c->createdDate : c->modifiedDate;
  auto older = [](const auto& a, const auto& b) { return a->dateFile < b->dateFile; };
  // Most groups are a few copies: sorted in place, without the buffer
  // stable_sort allocates for every call.
  auto& copies = group.listAll;
  if (copies.size() <= 16) {
    for (size_t i = 1; i < copies.size(); ++i)
      for (size_t j = i; j > 0 && older(copies[j], copies[j - 1]); --j) std::swap(copies[j], copies[j - 1]);
  } else {
    std::stable_sort(copies.begin(), copies.end(), older);
  }
  if (!group.listAll.empty()) group.original = group.listAll.front();
}

void orderCopies(const GroupList& groups, DateBasis wanted) {
  for (const auto& g : groups)
    if (g && g->orderWanted != wanted) orderCopies(*g, wanted);
}

}  // namespace engine
