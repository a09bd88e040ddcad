#pragma once
// Duplicate groups (`duplicates`) and their copies (`duplicateFile`).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FactsSource.h"
#include "platform/FileFacts.h"

namespace engine {

// Kind codes of a group's `type`; kKindAll is only ever a filter value.
enum Kind : int64_t {
  kKindAll = 10,
  kKindFolder = 20,
  kKindArchive = 30,
  kKindText = 40,
  kKindPhoto = 50,
  kKindMedia = 60,
  kKindOther = 70,
};

// What removal checks right before it touches a copy: it must still be the
// item the scan saw.
// The small fields last: a record is kept for every copy found.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t dataSize = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;  // st_ctim: catches edits that put the modification time back
  platform::ItemKind kind = platform::ItemKind::Other;
  bool known = false;

  static FileIdentity of(const platform::FileFacts& f);
  bool sameItem(const platform::FileFacts& f) const;
  // The same, but a change time that moved is allowed: renames and link
  // counts move it, so undo, which knows the item only from its journal, cannot use it.
  bool sameItemBesidesChangeTime(const platform::FileFacts& f) const;
};

class duplicates;

// Which date a group's copies are ordered by (oldest first).
enum class DateBasis : uint8_t { Created, Modified };

class duplicateFile {
 public:
  duplicateFile() = default;
  // A copy with a known creation date (also its modification date until told).
  duplicateFile(std::string url, double date);
  static std::shared_ptr<duplicateFile> initWithURL(std::string url, double date);

  std::string urlFile;   // full path of the copy (bytes)
  double dateFile = 0;   // the date its group is ordered by, seconds since 1970
  // Both dates as read when the group was built. Many file systems (FAT,
  // exFAT, NTFS through FUSE) keep no birth time: createdKnown is then false
  // and createdDate holds the build time.
  double createdDate = 0;
  double modifiedDate = 0;
  FileIdentity seen;     // the item as the scan saw it
  // Its group's sizeFile, so that a copy away from its group (a removal
  // outcome, a selection) still tells its size; 0 for a copy no group built.
  int64_t groupSize = 0;
  // The group that last counted this copy's selection, and that count's
  // stamp (see Selection).
  const duplicates* owner = nullptr;
  uint64_t ownerStamp = 0;
  // Copies of one group with the same non-zero number are one storage on a
  // copy-on-write disk (clones): removing one of them frees nothing.
  uint32_t storageId = 0;
  bool createdKnown = false;
  // The copy's own Kind as its group's builder saw the item; 0: none (it
  // was gone, or is neither folder nor regular file). See kindOf.
  uint8_t kindCode = 0;
};

static_assert(kKindOther <= UINT8_MAX, "a copy keeps its kind code in one byte");

inline std::optional<int64_t> kindOf(const duplicateFile& copy) {
  if (copy.kindCode == 0) return std::nullopt;
  return copy.kindCode;
}

inline bool sharesStorage(const duplicateFile& a, const duplicateFile& b) {
  return a.storageId != 0 && a.storageId == b.storageId;
}

using CopyList = std::vector<std::shared_ptr<duplicateFile>>;

// A path that is, as a rule, one of a group's copies' own urlFile: it shares
// that copy instead of holding the bytes twice (a million-file scan keeps one
// per group). Given a plain text, it keeps a copy of its own.
class CopyPath {
 public:
  CopyPath() = default;
  CopyPath(std::string path) : p_(std::make_shared<const std::string>(std::move(path))) {}
  CopyPath& operator=(std::string path) {
    p_ = std::make_shared<const std::string>(std::move(path));
    return *this;
  }
  // Names the copy's path; the copy stays alive while this holds it.
  CopyPath& operator=(const std::shared_ptr<duplicateFile>& copy) {
    if (copy) p_ = std::shared_ptr<const std::string>(copy, &copy->urlFile);
    else p_.reset();
    return *this;
  }

  const std::string& str() const { return p_ ? *p_ : none(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return str().empty(); }
  const char* c_str() const { return str().c_str(); }
  size_t size() const { return str().size(); }

  friend bool operator==(const CopyPath& a, const CopyPath& b) { return a.str() == b.str(); }
  friend bool operator==(const CopyPath& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const CopyPath& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& none();
  std::shared_ptr<const std::string> p_;
};

std::ostream& operator<<(std::ostream& out, const CopyPath& path);

// What made the copies of a group one key. Content: every file's bytes
// were digested. Size: the key (or a key it rests on, for folders) is a byte
// total, which proves nothing, so removal compares the copies first. Groups
// of unknown origin count as Size.
enum class MatchedBy : uint8_t { Content, Size };

class duplicates {
 public:
  duplicates() = default;
  // Builds a group from the paths of one key: creation dates read now
  // (missing ones become the build time), copies sorted oldest first.
  static std::shared_ptr<duplicates> initWithURL(const std::vector<std::string>& paths, int64_t size,
                                                 const platform::FactsSource& fs = platform::systemFacts());
  // The same, with each path's facts as the scan recorded them (same order as
  // paths); dates still come from fs.
  static std::shared_ptr<duplicates> initWithURL(const std::vector<std::string>& paths, int64_t size,
                                                 std::span<const FileIdentity> seen,
                                                 const platform::FactsSource& fs = platform::systemFacts());
  // The same, with the birth times the scan already read (same order; an
  // empty entry is read from fs). The paths move into the records.
  static std::shared_ptr<duplicates> initWithURL(std::vector<std::string> paths, int64_t size,
                                                 std::span<const FileIdentity> seen,
                                                 std::span<const std::optional<double>> created,
                                                 const platform::FactsSource& fs = platform::systemFacts());
  // The same, the paths moved out of the caller's array.
  static std::shared_ptr<duplicates> initWithURL(std::span<std::string> paths, int64_t size,
                                                 std::span<const FileIdentity> seen,
                                                 std::span<const std::optional<double>> created,
                                                 const platform::FactsSource& fs = platform::systemFacts());

  CopyList listAll;            // oldest first, by orderedBy
  int64_t sizeFile = 0;        // size of one copy
  CopyPath original;           // urlFile of listAll's first entry
  std::optional<int64_t> type; // kind code of the original as the scan saw it (read now for one it
                               // did not see: empty when that one was gone)
  MatchedBy matchedBy = MatchedBy::Size;
  // The date asked for, and the one used: a group in which some copy has no
  // birth time is ordered by modification time, since a birth time and a
  // stand-in for one cannot be compared.
  DateBasis orderWanted = DateBasis::Created;
  DateBasis orderedBy = DateBasis::Created;
  // What a results screen keeps for this group between its rebuilds (sort
  // and search forms), held here so that it goes with the group.
  std::shared_ptr<void> viewKeys;
};

using GroupList = std::vector<std::shared_ptr<duplicates>>;

// Orders a group's copies oldest first by the wanted date (see orderedBy),
// sets each copy's dateFile to the date used and original to the first copy.
// Equal dates keep their present order.
void orderCopies(duplicates& group, DateBasis wanted);
// The same for every group whose order was asked for another basis.
void orderCopies(const GroupList& groups, DateBasis wanted);

// The kind code of an item from its facts and name; empty for anything that
// is neither folder nor regular file.
std::optional<int64_t> kindCodeFor(const std::string& path, const platform::FactsSource& fs = platform::systemFacts());
std::optional<int64_t> kindCodeFor(const std::string& path, const std::optional<platform::FileFacts>& facts);
std::optional<int64_t> kindCodeFor(const std::string& path, platform::ItemKind kind);

}  // namespace engine
