/*
 * Keeps the record of removal runs that an undo needs, as a text file with one JSON object per
 * line. recordRemovalRun turns outcomes into a JournalRun, append encodes it as a run line
 * followed by its item lines, and appendLines writes them under an exclusive file lock. An undo
 * adds a line of its own instead of editing old ones, and read joins the lines by run id, so a run
 * line must come before those that name it. Reading covers at most the last readLimit_ bytes, and
 * a file grown past twice that is cut back to its last whole runs.
 */
#include "removal/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace removal {
namespace {

// --- encoding ---

// "kind" for the copy itself, "keptKind" for the kept copy.
std::string key(const std::string& prefix, const char* name) {
  if (!prefix.empty()) return prefix + name;
  std::string k = name;
  // Lowers the first letter by arithmetic, so the name must begin with an ASCII capital.
  k[0] = static_cast<char>(k[0] - 'A' + 'a');
  return k;
}

// Undoes the encoding of Line::path. "%2F" gives 2 * 16 + 15 = 47, the slash. A percent sign
// without two hex digits after it is kept as it stands, so "100%" comes back unchanged and
// decoding cannot fail.
std::string percentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Every value written is either a number or ASCII without quotes or
// backslashes (percent-encoded paths, fixed words), so no escaping is needed.
class Line {
 public:
  Line& text(const char* key, const std::string& value) {
    field(key);
    out_ += '"' + value + '"';
    return *this;
  }
  Line& path(const char* key, const std::string& value) { return text(key, platform::percentEncodePath(value)); }
  Line& number(const char* key, int64_t value) {
    field(key);
    out_ += std::to_string(value);
    return *this;
  }
  Line& unsignedNumber(const char* key, uint64_t value) {
    field(key);
    out_ += std::to_string(value);
    return *this;
  }
  Line& identity(const std::string& prefix, const engine::FileIdentity& id) {
    // Unknown facts write no fields at all, which identityField reads back as unknown.
    if (!id.known) return *this;
    number(key(prefix, "Kind").c_str(), static_cast<int64_t>(id.kind));
    unsignedNumber(key(prefix, "Dev").c_str(), static_cast<uint64_t>(id.device));
    unsignedNumber(key(prefix, "Ino").c_str(), static_cast<uint64_t>(id.inode));
    unsignedNumber(key(prefix, "Size").c_str(), id.dataSize);
    number(key(prefix, "Mtime").c_str(), id.modifiedNanos);
    return *this;
  }
  std::string done() { return out_ + "}\n"; }

 private:
  void field(const char* key) {
    // With only the opening brace in the buffer (size 1) this is the first field and takes no
    // comma.
    out_ += out_.size() > 1 ? ",\"" : "\"";
    out_ += key;
    out_ += "\":";
  }
  std::string out_ = "{";
};

// A flat JSON object of strings and integers, as written above; anything
// else makes the line unreadable.
using Fields = std::map<std::string, std::string, std::less<>>;

// Walks the line once with the index i, which the two helpers move forward.
// {"type":"run","time":12} fills type with run and time with the text 12; turning text into
// numbers is left to numberField and unsignedField. On false, fields may already hold the pairs
// read so far, so the caller must drop them.
bool parseLine(std::string_view line, Fields& fields) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  auto readString = [&](std::string& out) {
    if (i >= line.size() || line[i] != '"') return false;
    const size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos) return false;
    out.assign(line.substr(i + 1, end - i - 1));
    // The writer emits no backslash, so one here means a foreign or damaged line. Refusing it also
    // means a quote always ends the string.
    if (out.find('\\') != std::string::npos) return false;
    i = end + 1;
    return true;
  };
  skipSpace();
  if (i >= line.size() || line[i++] != '{') return false;
  skipSpace();
  if (i < line.size() && line[i] == '}') return true;
  while (i < line.size()) {
    std::string key, value;
    skipSpace();
    if (!readString(key)) return false;
    skipSpace();
    if (i >= line.size() || line[i++] != ':') return false;
    skipSpace();
    if (i < line.size() && line[i] == '"') {
      if (!readString(value)) return false;
    } else {
      const size_t start = i;
      if (i < line.size() && line[i] == '-') ++i;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      // No digits, or a lone minus sign, is not a number. A fraction such as 12.5 passes here as
      // 12 and fails below, where a comma or closing brace must follow.
      if (i == start || (i == start + 1 && line[start] == '-')) return false;
      value.assign(line.substr(start, i - start));
    }
    // When a key occurs twice the later value wins.
    fields[std::move(key)] = std::move(value);
    skipSpace();
    if (i < line.size() && line[i] == ',') {
      ++i;
      continue;
    }
    if (i < line.size() && line[i] == '}') {
      ++i;
      skipSpace();
      return i == line.size();
    }
    return false;
  }
  return false;
}

std::string field(const Fields& f, const char* key) {
  auto it = f.find(key);
  return it == f.end() ? std::string() : it->second;
}
std::string pathField(const Fields& f, const char* key) { return percentDecode(field(f, key)); }
// The whole text must be a number that fits: strtoll reports overflow through errno, which is why
// it is cleared first, and leftover characters leave end short of the terminator. On failure out
// keeps its earlier value.
bool numberField(const Fields& f, const std::string& key, int64_t& out) {
  auto it = f.find(key);
  if (it == f.end() || it->second.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(it->second.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}
// Like numberField, but a minus sign is refused by hand: strtoull accepts it and would turn -1
// into 18446744073709551615.
bool unsignedField(const Fields& f, const std::string& key, uint64_t& out) {
  auto it = f.find(key);
  if (it == f.end() || it->second.empty() || it->second[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(it->second.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}
// All five fields must be present and in range, or the identity stays unknown; a half-filled one
// could be compared as if it were real. The bound on kind keeps the cast within the enumeration.
engine::FileIdentity identityField(const Fields& f, const std::string& prefix) {
  engine::FileIdentity id;
  int64_t kind = 0, mtime = 0;
  uint64_t dev = 0, ino = 0, size = 0;
  if (numberField(f, key(prefix, "Kind"), kind) && unsignedField(f, key(prefix, "Dev"), dev) &&
      unsignedField(f, key(prefix, "Ino"), ino) && unsignedField(f, key(prefix, "Size"), size) &&
      numberField(f, key(prefix, "Mtime"), mtime) && kind >= 0 && kind <= static_cast<int64_t>(platform::ItemKind::Other)) {
    id.kind = static_cast<platform::ItemKind>(kind);
    id.device = static_cast<dev_t>(dev);
    id.inode = static_cast<ino_t>(ino);
    id.dataSize = size;
    id.modifiedNanos = mtime;
    id.known = true;
  }
  return id;
}

// Indexed by the value of NowStands when writing and turned back by position when reading, so the
// order must match the enumerators. The words also stand in journals already on disk: read skips
// an item whose word is not in this list.
const char* const kNowNames[] = {"trash", "deleted", "symlink", "hardlink", "alias", "hardlinked-files", "clone"};

bool methodFromName(const std::string& name, RemovalMethod& out) {
  for (RemovalMethod m : {RemovalMethod::MoveToTrash, RemovalMethod::PermanentDelete, RemovalMethod::Alias,
                          RemovalMethod::SymLink, RemovalMethod::HardLink, RemovalMethod::Clone})
    if (methodName(m) == name) {
      out = m;
      return true;
    }
  return false;
}

std::string newRunId(int64_t time) {
  static const char hex[] = "0123456789abcdef";
  // One generator per thread, so concurrent callers share no state and need no lock. The random
  // digits keep two runs of the same second apart: time 1000 gives "1000-" and twelve hex digits.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string id = std::to_string(time) + "-";
  for (int i = 0; i < 12; ++i) id += hex[rng() % 16];
  return id;
}

// fn(begin, end) over [0, n) in a few parts at once: a run of many copies
// has as many lines, each needing its own look at the disk and its own
// encoding. Small runs stay on the caller's thread.
void inParts(size_t n, const std::function<void(size_t, size_t)>& fn) {
  constexpr size_t kPerPart = 4096, kMostParts = 8;
  // The smallest of three bounds, at least 1 (hardware_concurrency may return 0). With 10000 items
  // and four hardware threads, 10000 / 4096 gives 2 parts of 5000: a new thread takes [5000,
  // 10000) and the caller [0, 5000). Since fn runs on several threads at once, it may write only
  // to slots of its own range.
  const size_t parts = std::min({kMostParts, std::max<size_t>(1, std::thread::hardware_concurrency()),
                                 std::max<size_t>(1, n / kPerPart)});
  if (parts <= 1) return fn(0, n);
  std::vector<std::thread> threads;
  const size_t each = (n + parts - 1) / parts;
  for (size_t begin = each; begin < n; begin += each)
    threads.emplace_back([&fn, begin, end = std::min(n, begin + each)] { fn(begin, end); });
  fn(0, std::min(n, each));
  for (auto& t : threads) t.join();
}

// --- tree stamps ---

struct StampWalk {
  uint64_t hash = 1469598103934665603ull;
  uint64_t items = 0;
  bool ok = true;

  // Each byte is folded into the running hash before the multiplication, so the result depends on
  // the order of the bytes as well as on their values. That is why folder must visit entries in a
  // fixed order.
  void mix(std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  }
  // Hashes the number as it lies in memory, so stamps are comparable only between machines of the
  // same byte order.
  void mixNumber(uint64_t v) { mix(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }

  void folder(int fd, const std::string& rel) {
    // Takes over the descriptor on success, and closedir then closes it; only a failure leaves it
    // to be closed here. The caller must not close it in either case.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      ok = false;
      return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      names.emplace_back(e->d_name);
    }
    // readdir promises no order, so without sorting an unchanged folder could give another hash on
    // the next walk.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      if (!ok) break;
      // The count runs over the whole tree, not per folder. Going past the limit makes the stamp
      // unknown instead of partial, since a partial one would miss changes in the rest. Leaving by
      // break still reaches closedir.
      if (++items > kFolderUndoLimit) {
        ok = false;
        break;
      }
      struct stat st;
      if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        ok = false;
        break;
      }
      const std::string path = rel + "/" + name;
      mix(path);
      mixNumber(st.st_mode);
      mixNumber(static_cast<uint64_t>(st.st_ino));
      // Size and modification time are mixed in only for items that are not folders; a folder is
      // covered by its mode, its inode and the entries walked below it.
      if (!S_ISDIR(st.st_mode)) {
        mixNumber(static_cast<uint64_t>(st.st_size));
        mixNumber(static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec));
        continue;
      }
      // O_NOFOLLOW makes the open fail if a link has taken the folder's place since fstatat, so
      // the walk does not leave the tree.
      const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        ok = false;
        break;
      }
      folder(child, path);
    }
    ::closedir(dir);
  }
};

}  // namespace

// The stamp covers what lies below the folder, not the folder's own mode or inode. It reads no
// file contents: an edit shows through size, modification time or inode. A folder that cannot be
// opened or walked to the end, or that is itself a symbolic link, gives a stamp with known left
// unset.
TreeStamp treeStampOf(const std::string& folder) {
  TreeStamp stamp;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return stamp;
  StampWalk walk;
  walk.folder(fd, "");
  if (!walk.ok) return stamp;
  stamp.hash = walk.hash;
  stamp.items = walk.items;
  stamp.known = true;
  return stamp;
}

size_t JournalRun::undoableCount() const {
  return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.undoable(); }));
}

// These words are written to the journal and matched by methodFromName, so changing one makes read
// drop the runs and items already recorded with it.
std::string methodName(RemovalMethod m) {
  switch (m) {
    case RemovalMethod::MoveToTrash: return "trash";
    case RemovalMethod::PermanentDelete: return "delete";
    case RemovalMethod::Alias: return "alias";
    case RemovalMethod::SymLink: return "symlink";
    case RemovalMethod::HardLink: return "hardlink";
    case RemovalMethod::Clone: return "clone";
  }
  return "trash";
}

std::string methodTitle(RemovalMethod m) {
  for (const auto& [method, title] : removalChoices())
    if (method == m) return title;
  return methodName(m);
}

std::string nowStandsText(NowStands n) {
  switch (n) {
    case NowStands::Trash: return "in the Trash";
    case NowStands::Deleted: return "deleted";
    case NowStands::SymLink: return "a symbolic link";
    case NowStands::HardLink: return "a hard link";
    case NowStands::Alias: return "an alias";
    case NowStands::HardLinkedFiles: return "a folder of hard links";
    case NowStands::SharesStorage: return "shares storage with the kept copy";
  }
  return "deleted";
}

std::string notUndoableText(NowStands n) {
  if (n == NowStands::SharesStorage) return "nothing to put back: it is still its own file with its own bytes";
  return "cannot be undone";
}

Journal::Journal(std::string folder, uint64_t readLimit) : folder_(std::move(folder)), readLimit_(readLimit) {}

std::string Journal::defaultFolder() {
  // The base directory rules: a relative value is invalid and ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return platform::joinPath(state, "Twinsweep");
  return platform::joinPath(platform::homeFolder(), ".local/state/Twinsweep");
}

std::string Journal::path() const { return platform::joinPath(folder_, "removals.jsonl"); }

std::string Journal::appendLines(const std::string& lines) const {
  // Folders made one by one, private, like the other base folders.
  for (size_t slash = 1; slash != std::string::npos;) {
    // For "/a/b" the search from index 2 gives "/a", and the next finds no slash, so substr takes
    // the whole path and the loop ends. Starting past index 1 leaves out the root itself.
    slash = folder_.find('/', slash + 1);
    const std::string part = folder_.substr(0, slash);
    if (int rc = platform::makeFolderAt(AT_FDCWD, part, 0700); rc && rc != EEXIST)
      return "cannot make " + platform::displayText(part) + ": " + platform::errorText(rc);
  }
  const std::string file = path();
  int fd = -1;
  // Writers hold the file's lock; a compaction may have put a new file in
  // its place while this one waited, so the lock is taken on the current one.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Opened for reading too, because the last byte is checked below and compact reads the tail
    // through this descriptor. O_NOFOLLOW refuses a link in the journal's place.
    fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot open " + platform::displayText(file) + ": " + platform::errorText(errno);
    struct stat mine, current;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::stat(file.c_str(), &current) == 0 &&
        mine.st_ino == current.st_ino && mine.st_dev == current.st_dev)
      break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return "cannot lock " + platform::displayText(file);
  struct stat st;
  std::string out;
  // A line torn by a crash is ended first, so it cannot swallow the next record.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    // Preset to a line end, so a failed read adds nothing.
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out += '\n';
  }
  out += lines;
  int rc = 0;
  // Whole records per write: cut only after a line end.
  size_t done = 0;
  while (done < out.size() && !rc) {
    // At most 1 MiB per write where line ends allow it: with 3 MiB left, rfind looks back from the
    // last byte of the first MiB and the chunk ends with the line end it finds. A single record
    // longer than that has no line end in reach, and then everything left goes in one write.
    size_t chunk = out.size() - done;
    if (chunk > (1u << 20)) {
      const size_t cut = out.rfind('\n', done + (1u << 20) - 1);
      chunk = cut != std::string::npos && cut >= done ? cut - done + 1 : chunk;
    }
    const ssize_t n = ::write(fd, out.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = errno;
      break;
    }
    // A short write is carried on from the byte it reached, still under the lock, so no other
    // writer's lines come in between.
    done += static_cast<size_t>(n);
  }
  if (!rc && ::fsync(fd) != 0) rc = errno;
  // Only after the new lines are written and synced, and still under the lock. Waiting for twice
  // the limit means a cut-back journal must grow by about another readLimit_ before it is
  // rewritten. A failed compaction is not an error of the append, whose records are already in the
  // file.
  if (!rc && ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > 2 * readLimit_)
    compact(fd, static_cast<uint64_t>(st.st_size));
  if (::close(fd) != 0 && !rc) rc = errno;
  if (rc) return "cannot write " + platform::displayText(file) + ": " + platform::errorText(rc);
  return {};
}

void Journal::compact(int fd, uint64_t size) const {
  // The last part from a line start on, into a new file that replaces the old.
  std::string tail(static_cast<size_t>(readLimit_), '\0');
  // With a limit of 1000 and a size of 2500 the tail starts at 1500. The caller has checked that
  // size exceeds twice the limit, so this cannot go below zero.
  const off_t from = static_cast<off_t>(size - readLimit_);
  size_t got = 0;
  while (got < tail.size()) {
    const ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got, from + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // Nothing has been replaced yet, so giving up here leaves the journal as it was.
    if (n <= 0) return;
    got += static_cast<size_t>(n);
  }
  // Whole runs only: the cut goes before a run's first line.
  const size_t start = tail.find("\n{\"type\":\"run\"");
  // The search relies on append writing the type first and without spaces. If one run fills the
  // whole tail there is no place to cut, and the file stays at its full length. The match begins
  // at the line end before the run, hence start + 1 above the kept text.
  if (start == std::string::npos) return;
  std::string made;
  const int rc = platform::createTemporarySibling(
      path(), [&](const std::string& at) { return platform::writeNewFile(at, std::string_view(tail).substr(start + 1)); },
      made);
  if (rc) {
    platform::logf("removal journal not compacted: %s", platform::errorText(rc).c_str());
    return;
  }
  const int out = ::open(made.c_str(), O_RDONLY | O_CLOEXEC);
  // Mode and data are settled before the rename, so the journal's name leads either to the old
  // file or to the complete new one. Writers waiting for the lock of the old file then see another
  // inode and open again.
  const bool synced = out >= 0 && platform::setModeOf(out, 0600) == 0 && ::fsync(out) == 0;
  if (out >= 0) ::close(out);
  if (synced && platform::renameAt(AT_FDCWD, made, AT_FDCWD, path()) == 0) return;
  if (int rc = platform::unlinkAt(AT_FDCWD, made); rc && rc != ENOENT)
    platform::logf("temporary item left at %s: %s", platform::displayText(made).c_str(), platform::errorText(rc).c_str());
}

// Encodes the items in parallel, each into its own slot, so the threads share no string and the
// lines keep the order of the entries. Fields without a value are left out; read takes a missing
// one as empty or unknown. Header and items go to appendLines as one text, under one lock.
std::string Journal::append(const JournalRun& run) const {
  std::vector<std::string> parts(run.entries.size());
  inParts(run.entries.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const JournalEntry& e = run.entries[i];
      Line line;
      line.text("type", "item").text("run", run.id).text("method", methodName(e.method));
      line.text("now", kNowNames[static_cast<int>(e.now)]).path("path", e.path).identity("", e.facts);
      if (!e.kept.empty()) line.path("kept", e.kept).identity("kept", e.keptFacts).unsignedNumber("keptMode", e.keptMode);
      if (e.keptTree.known) line.unsignedNumber("keptTree", e.keptTree.hash).unsignedNumber("keptItems", e.keptTree.items);
      if (!e.trashEntry.empty()) line.path("trashEntry", e.trashEntry).path("trashInfo", e.trashInfo);
      if (!e.linkPath.empty()) line.path("link", e.linkPath).identity("link", e.linkFacts);
      if (!e.linkTarget.empty()) line.path("linkTarget", e.linkTarget);
      parts[i] = line.done();
    }
  });
  // The header goes first because read drops items whose run it has not met. The count is for
  // whoever looks at the file; read does not use it.
  std::string lines = Line()
                          .text("type", "run")
                          .text("run", run.id)
                          .number("time", run.time)
                          .text("method", methodName(run.method))
                          .unsignedNumber("count", run.entries.size())
                          .done();
  size_t total = lines.size();
  for (const auto& part : parts) total += part.size();
  lines.reserve(total);
  for (const auto& part : parts) lines += part;
  return appendLines(lines);
}

// Appends a line instead of changing the run's own, so what was recorded stays as it was. read
// sets undone on the run with this id.
std::string Journal::markUndone(const std::string& runId, uint64_t restored, uint64_t notRestored) const {
  return appendLines(Line()
                         .text("type", "undone")
                         .text("run", runId)
                         .number("time", static_cast<int64_t>(std::time(nullptr)))
                         .unsignedNumber("restored", restored)
                         .unsignedNumber("notRestored", notRestored)
                         .done());
}

// Takes no lock: a record still being written has no line end yet and is passed over. Damaged or
// unfamiliar lines are skipped one by one, so they cost only themselves, or a whole run when the
// header is the one lost. error may be null.
std::vector<JournalRun> Journal::read(std::string* error) const {
  std::vector<JournalRun> runs;
  if (error) error->clear();
  const std::string file = path();
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A missing journal means no run has been recorded, which is an empty result and not an error.
    if (errno != ENOENT && error) *error = "cannot open " + platform::displayText(file) + ": " + platform::errorText(errno);
    return runs;
  }
  struct stat st;
  std::string bytes;
  off_t from = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // With a limit of 1000, a file of 800 bytes is read from 0 and one of 2500 from 1500.
    from = st.st_size > static_cast<off_t>(readLimit_) ? st.st_size - static_cast<off_t>(readLimit_) : 0;
    bytes.resize(static_cast<size_t>(st.st_size - from));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  } else if (error) {
    *error = platform::displayText(file) + " is not a regular file";
  }
  ::close(fd);

  std::map<std::string, size_t> byId;
  size_t start = 0;
  // Reading from the middle: the first line is a fragment.
  if (from > 0) start = bytes.find('\n') == std::string::npos ? bytes.size() : bytes.find('\n') + 1;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // The last line without its end is a torn write.
    if (end == std::string::npos) break;
    Fields f;
    const std::string_view line(bytes.data() + start, end - start);
    // Moved on before parsing, so each continue below goes to the next line and cannot loop on the
    // same one.
    start = end + 1;
    if (!parseLine(line, f)) continue;
    const std::string type = field(f, "type"), id = field(f, "run");
    if (id.empty()) continue;
    if (type == "run") {
      JournalRun run;
      run.id = id;
      if (!numberField(f, "time", run.time) || !methodFromName(field(f, "method"), run.method)) continue;
      // For a repeated id the first header stands, and later items join it.
      if (byId.count(id)) continue;
      byId[id] = runs.size();
      runs.push_back(std::move(run));
      continue;
    }
    auto found = byId.find(id);
    // The run's header lies before the part that was read, or was unreadable; without it the item
    // has no time or method to belong to.
    if (found == byId.end()) continue;
    JournalRun& run = runs[found->second];
    if (type == "undone") {
      run.undone = true;
      unsignedField(f, "restored", run.restored);
      unsignedField(f, "notRestored", run.notRestored);
      continue;
    }
    if (type != "item") continue;
    JournalEntry e;
    if (!methodFromName(field(f, "method"), e.method)) continue;
    const std::string now = field(f, "now");
    auto nowIt = std::find(std::begin(kNowNames), std::end(kNowNames), now);
    if (nowIt == std::end(kNowNames)) continue;
    e.now = static_cast<NowStands>(nowIt - std::begin(kNowNames));
    e.path = pathField(f, "path");
    if (e.path.empty()) continue;
    e.facts = identityField(f, "");
    e.kept = pathField(f, "kept");
    e.keptFacts = identityField(f, "kept");
    uint64_t mode = 0;
    // Only the permission bits and the set-id and sticky bits are let through, whatever the line
    // says.
    if (unsignedField(f, "keptMode", mode)) e.keptMode = static_cast<uint32_t>(mode & 07777);
    // The stamp counts as known only when both hash and item count could be read.
    e.keptTree.known = unsignedField(f, "keptTree", e.keptTree.hash) && unsignedField(f, "keptItems", e.keptTree.items);
    e.trashEntry = pathField(f, "trashEntry");
    e.trashInfo = pathField(f, "trashInfo");
    e.linkPath = pathField(f, "link");
    e.linkFacts = identityField(f, "link");
    e.linkTarget = pathField(f, "linkTarget");
    run.entries.push_back(std::move(e));
  }
  return runs;
}

// The newest run is the last in the file, so the search goes backwards. The result points into
// runs and is valid only while that vector lives unchanged; null when no run qualifies.
const JournalRun* Journal::lastUndoable(const std::vector<JournalRun>& runs) {
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (!it->undone && it->undoableCount() > 0) return &*it;
  return nullptr;
}

// Must run after the removal: it looks at the kept copies and the new links on the disk as they
// stand now, while the facts of each copy itself come from the scan. Outcomes that changed nothing
// are left out, so the run can end up without entries.
JournalRun journalRunFor(RemovalMethod method, const std::vector<RemovalOutcome>& outcomes) {
  JournalRun run;
  run.time = static_cast<int64_t>(std::time(nullptr));
  run.id = newRunId(run.time);
  run.method = method;
  std::vector<const RemovalOutcome*> changed;
  for (const auto& o : outcomes) {
    const bool folder = o.copy && o.copy->seen.known &&
                        (o.copy->seen.kind == platform::ItemKind::Folder || o.copy->seen.kind == platform::ItemKind::Package);
    // A folder whose hard-linking stopped part way holds links all the same.
    const bool partlyLinked = method == RemovalMethod::HardLink && folder && o.failed();
    if (o.removed() || partlyLinked) changed.push_back(&o);
  }
  run.entries.resize(changed.size());
  // char and not bool, because vector<bool> packs neighbours into one byte and the threads write
  // to neighbouring elements.
  std::vector<char> keptFolder(changed.size(), 0);
  inParts(changed.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const RemovalOutcome& o = *changed[i];
      const bool folder = o.copy && o.copy->seen.known &&
                          (o.copy->seen.kind == platform::ItemKind::Folder || o.copy->seen.kind == platform::ItemKind::Package);
      JournalEntry& e = run.entries[i];
      e.method = method;
      e.path = o.path;
      if (o.copy) e.facts = o.copy->seen;
      if (!o.target.empty()) {
        e.kept = o.target;
        // Looks at the kept item without following a link. If that fails, the path is recorded and
        // its facts stay unknown.
        if (auto facts = platform::lstatFacts(o.target)) {
          e.keptFacts = engine::FileIdentity::of(*facts);
          e.keptMode = static_cast<uint32_t>(facts->mode & 07777);
          keptFolder[i] = facts->isFolderLike();
        }
      }
      switch (method) {
        case RemovalMethod::MoveToTrash: {
          e.now = NowStands::Trash;
          e.trashEntry = o.trashEntry;
          if (!o.trashEntry.empty()) {
            // …/Trash/files/name has its record at …/Trash/info/name.trashinfo.
            const std::string trash = platform::stringByDeletingLastPathComponent(
                platform::stringByDeletingLastPathComponent(o.trashEntry));
            e.trashInfo = platform::joinPath(platform::joinPath(trash, "info"),
                                             platform::lastPathComponent(o.trashEntry) + ".trashinfo");
          }
          break;
        }
        case RemovalMethod::PermanentDelete: e.now = NowStands::Deleted; break;
        case RemovalMethod::SymLink:
          e.now = NowStands::SymLink;
          e.linkPath = o.path;
          // Stands only if the link cannot be read or its text does not fit below.
          e.linkTarget = platform::absoluteNormalPath(o.target);
          // What the link names (relative on removable disks), as undo will read it.
          {
            std::string text(4096, '\0');
            const ssize_t n = ::readlink(o.path.c_str(), text.data(), text.size());
            // readlink cuts a long text without telling, so a result that fills all 4096 bytes may
            // be incomplete and is not used.
            if (n > 0 && static_cast<size_t>(n) < text.size()) e.linkTarget.assign(text.data(), static_cast<size_t>(n));
          }
          break;
        case RemovalMethod::HardLink:
          e.now = folder ? NowStands::HardLinkedFiles : NowStands::HardLink;
          e.linkPath = o.path;
          break;
        case RemovalMethod::Alias:
          e.now = NowStands::Alias;
          e.linkPath = o.path + ".Alise";
          break;
        case RemovalMethod::Clone: e.now = NowStands::SharesStorage; break;
      }
      // Facts of the link itself, not of what it points to. Methods that leave no link have an
      // empty linkPath and keep unknown facts.
      if (!e.linkPath.empty())
        if (auto facts = platform::lstatFacts(e.linkPath)) e.linkFacts = engine::FileIdentity::of(*facts);
    }
  });
  // Many copies share one kept folder: it is walked once.
  std::map<std::string, TreeStamp> stamps;
  // Runs on one thread after the parallel part, so the map needs no lock.
  for (size_t i = 0; i < changed.size(); ++i) {
    if (!keptFolder[i]) continue;
    auto [it, fresh] = stamps.try_emplace(run.entries[i].kept);
    // An unknown stamp is kept in the map too, so a folder that could not be walked is not tried
    // again for the next copy.
    if (fresh) it->second = treeStampOf(run.entries[i].kept);
    run.entries[i].keptTree = it->second;
  }
  return run;
}

// The removal has already happened by now, so a journal that cannot be written is logged and
// returned as text instead of thrown. Empty text means the run was recorded or there was nothing
// to record.
std::string recordRemovalRun(RemovalMethod method, const std::vector<RemovalOutcome>& outcomes) {
  try {
    JournalRun run = journalRunFor(method, outcomes);
    if (run.entries.empty()) return {};
    std::string error = Journal::standard().append(run);
    if (!error.empty()) platform::logf("removal journal not written: %s", error.c_str());
    return error;
  } catch (const std::exception& e) {
    platform::logf("removal journal not written: %s", e.what());
    return e.what();
  }
}

}  // namespace removal
