#pragma once
// Duplicate groups (`duplicates`) and their copies (`duplicateFile`).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
struct FileIdentity {
  platform::ItemKind kind = platform::ItemKind::Other;
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t dataSize = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;  // st_ctim: catches edits that put the modification time back
  bool known = false;

  static FileIdentity of(const platform::FileFacts& f);
  bool sameItem(const platform::FileFacts& f) const;
  // The same, but a change time that moved is allowed: renames and link
  // counts move it, so undo, which knows the item only from its journal, cannot use it.
  bool sameItemBesidesChangeTime(const platform::FileFacts& f) const;
};

class duplicateFile {
 public:
  duplicateFile() = default;
  duplicateFile(std::string url, double date) : urlFile(std::move(url)), dateFile(date) {}
  static std::shared_ptr<duplicateFile> initWithURL(std::string url, double date);

  std::string urlFile;   // full path of the copy (bytes)
  double dateFile = 0;   // creation date, seconds since 1970; the build time when unknown
  FileIdentity seen;     // the item as the scan saw it
};

using CopyList = std::vector<std::shared_ptr<duplicateFile>>;

// What made the copies of a group one key. Content: every file's bytes
// were digested. Size: the key (or a key it rests on, for folders) is a byte
// total, which proves nothing, so removal compares the copies first. Groups
// of unknown origin count as Size.
enum class MatchedBy { Content, Size };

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
                                                 const std::vector<FileIdentity>& seen,
                                                 const platform::FactsSource& fs = platform::systemFacts());
  // The same, with the birth times the scan already read (same order; an
  // empty entry is read from fs). The paths move into the records.
  static std::shared_ptr<duplicates> initWithURL(std::vector<std::string> paths, int64_t size,
                                                 const std::vector<FileIdentity>& seen,
                                                 const std::vector<std::optional<double>>& created,
                                                 const platform::FactsSource& fs = platform::systemFacts());

  CopyList listAll;            // oldest creation date first
  int64_t sizeFile = 0;        // size of one copy
  std::string original;        // urlFile of listAll's first entry
  std::optional<int64_t> type; // kind code; empty when original was gone
  MatchedBy matchedBy = MatchedBy::Size;
};

using GroupList = std::vector<std::shared_ptr<duplicates>>;

// The kind code of an item from its facts and name; empty for anything that
// is neither folder nor regular file.
std::optional<int64_t> kindCodeFor(const std::string& path, const platform::FactsSource& fs = platform::systemFacts());
std::optional<int64_t> kindCodeFor(const std::string& path, const std::optional<platform::FileFacts>& facts);

}  // namespace engine
