/*
 * Sorts a file-name extension into content families by asking Qt's MIME database about a made-up
 * name that ends in it; no file is opened. classifyExtension looks first in a map of its own
 * thread, then in a map shared under a mutex, and calls compute only when both miss. An answer is
 * kept in both maps, "no family" included, so an extension in the shared map is not asked of the
 * database again.
 */
#include "platform/TypeClassifier.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/Paths.h"

namespace platform {
namespace {

// Archives have no common parent type in the MIME database.
const QStringList& archiveTypes() {
  static const QStringList types = {
      "application/zip", "application/x-tar", "application/gzip", "application/x-gzip",
      "application/x-bzip", "application/x-bzip2", "application/x-bzip-compressed-tar", "application/x-xz",
      "application/x-xz-compressed-tar", "application/zstd", "application/x-zstd-compressed-tar",
      "application/x-7z-compressed", "application/vnd.rar", "application/x-rar", "application/x-cpio",
      "application/x-iso9660-image", "application/x-cd-image", "application/x-compressed-tar",
      "application/x-lzma", "application/x-lzip", "application/x-lz4", "application/x-archive",
      "application/x-apple-diskimage", "application/x-java-archive", "application/x-rpm",
      "application/vnd.debian.binary-package", "application/x-lha", "application/x-arj",
      "application/x-stuffit", "application/x-xar", "application/x-compress"};
  return types;
}

// Inheritance counts, not just the exact name: a type derived from application/zip is an archive
// too.
bool inheritsAny(const QMimeType& t, const QStringList& names) {
  for (const QString& n : names)
    if (t.inherits(n)) return true;
  return false;
}

bool familyPrefix(const QMimeType& t, const QString& prefix) {
  if (t.name().startsWith(prefix)) return true;
  for (const QString& parent : t.allAncestors())
    if (parent.startsWith(prefix)) return true;
  return false;
}

// Families can overlap: "c" is asked as "x.c", and a result of text/x-csrc sets both sourceCode
// and text.
TypeFamilies compute(const std::string& ext) {
  TypeFamilies f;
  if (ext.empty()) return f;
  static QMimeDatabase db;
  const QList<QMimeType> types =
      db.mimeTypesForFileName(QStringLiteral("x.") + QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size())));
  if (types.isEmpty()) return f;
  const QMimeType& t = types.first();
  // The default type is application/octet-stream, the database's answer for "unknown", so it sets
  // no family.
  if (!t.isValid() || t.isDefault()) return f;
  f.image = familyPrefix(t, "image/");
  f.audioVisual = familyPrefix(t, "video/") || familyPrefix(t, "audio/");
  f.pdf = t.inherits("application/pdf");
  f.sourceCode = t.inherits("text/x-csrc") || t.inherits("text/x-c++src") || t.name().startsWith("text/x-") ||
                 t.inherits("application/x-shellscript") || t.inherits("application/javascript") ||
                 t.inherits("application/x-perl") || t.inherits("text/x-python") || t.inherits("text/x-python3");
  f.text = t.inherits("text/plain") || t.name().startsWith("text/");
  f.archive = inheritsAny(t, archiveTypes());
  return f;
}

}  // namespace

TypeFamilies classifyExtension(std::string_view extension) {
  // Looked up once per extension; the database is not cheap to ask.
  // Each thread keeps what it asked: the records of a large scan ask for
  // every copy on every worker, and one lock for all of them was a queue.
  static std::mutex mutex;
  static std::unordered_map<std::string, TypeFamilies> cache;
  thread_local std::unordered_map<std::string, TypeFamilies> known;
  std::string key = asciiLower(extension);
  if (auto it = known.find(key); it != known.end()) return it->second;
  TypeFamilies f;
  {
    // The lock is held through compute, so threads that miss the same extension together work it
    // out once.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) {
      f = it->second;
    } else {
      f = compute(key);
      cache.emplace(key, f);
    }
  }
  // Clearing before the insert keeps this map at 4096 entries or fewer; dropped answers come back
  // from the shared map.
  if (known.size() >= 4096) known.clear();  // a tree of endless extensions
  known.emplace(std::move(key), f);
  return f;
}

}  // namespace platform
