/*
 * Keeps typed settings under text keys, either in memory alone or backed by an INI file. For a
 * file, loadValues fetches the bytes and parseIni turns them into a map; the store answers from
 * that map and notes each set or remove in a second map of changes. synchronize, which the
 * destructor also runs, reads the file again, applies only those changes, and writes the whole
 * result back through writeIni. A getter yields a value only if it was stored as the type asked
 * for. The stores take no lock of their own.
 */
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/SettingsFile.h"

namespace platform {

bool MemoryUserDefaults::has(const std::string& key) const { return values_.count(key) != 0; }

std::optional<std::string> MemoryUserDefaults::text(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A value of another type reads as missing, with no conversion: after setNumber, text() for that
  // key gives nothing.
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

std::optional<double> MemoryUserDefaults::number(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (auto* d = std::get_if<double>(&it->second)) return *d;
  return std::nullopt;
}

std::optional<std::vector<std::string>> MemoryUserDefaults::texts(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (auto* v = std::get_if<std::vector<std::string>>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> MemoryUserDefaults::bytes(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // Bytes are held as a vector of unsigned char so that the variant can tell them from a text;
  // callers see a std::string both ways.
  if (auto* v = std::get_if<std::vector<unsigned char>>(&it->second)) return std::string(v->begin(), v->end());
  return std::nullopt;
}

void MemoryUserDefaults::setText(const std::string& key, const std::string& value) { values_[key] = value; }
void MemoryUserDefaults::setNumber(const std::string& key, double value) { values_[key] = value; }
void MemoryUserDefaults::setTexts(const std::string& key, const std::vector<std::string>& value) { values_[key] = value; }
void MemoryUserDefaults::setBytes(const std::string& key, const std::string& value) {
  values_[key] = std::vector<unsigned char>(value.begin(), value.end());
}
void MemoryUserDefaults::remove(const std::string& key) { values_.erase(key); }

namespace {

using Value = MemoryUserDefaults::Value;
using ValueMap = std::map<std::string, Value>;

QByteArray toQt(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string toStd(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// One bad key costs only itself: it is logged here and parseIni goes on to the next.
void leftOut(const std::string& file, const QString& key, const std::string& why) {
  logf("settings %s: %s left out: %s", file.c_str(), key.toUtf8().constData(), why.c_str());
}

// INI files lose types (a double becomes text, a one-entry list a plain text),
// so each key is stored as a group holding its type and its value. Texts are
// kept as raw bytes (@ByteArray) so names that are not UTF-8 survive. QSettings
// parses and writes the format, on a private copy: it never sees the user's
// file, which may be anything.
ValueMap parseIni(const std::string& bytes, const std::string& file) {
  ValueMap out;
  if (bytes.empty()) return out;
  QTemporaryDir dir;
  if (!dir.isValid()) {
    logf("settings %s: no temporary folder to read it in", file.c_str());
    return out;
  }
  const QString copy = dir.filePath(QStringLiteral("in.conf"));
  {
    // The inner scope closes the file, and so flushes it, before QSettings opens the same path.
    QFile f(copy);
    if (!f.open(QIODevice::WriteOnly) || f.write(toQt(bytes)) != static_cast<qint64>(bytes.size())) return out;
  }
  QSettings s(copy, QSettings::IniFormat);
  // A format error is only logged; the loop below still takes whatever groups QSettings offers.
  if (s.status() != QSettings::NoError) logf("settings %s: not in the settings format", file.c_str());
  auto fits = [](const QByteArray& b) { return static_cast<size_t>(b.size()) <= kMaxStoredTextBytes; };
  const std::string tooLong = "longer than " + std::to_string(kMaxStoredTextBytes) + " bytes";
  for (const QString& key : s.childGroups()) {
    const std::string name = key.toStdString();
    // A group with no type entry gives an empty text here and ends in the last branch, where it is
    // left out.
    const QString type = s.value(key + "/type").toString();
    if (type == "text" || type == "bytes") {
      const QByteArray b = s.value(key + "/value").toByteArray();
      if (!fits(b)) {
        leftOut(file, key, tooLong);
        continue;
      }
      if (type == "text") out[name] = toStd(b);
      else out[name] = std::vector<unsigned char>(b.begin(), b.end());
    } else if (type == "double") {
      bool ok = false;
      // The INI file holds the number as text, so it is parsed here, and ok tells a real 0 from
      // text that is no number.
      const double d = s.value(key + "/value").toString().toDouble(&ok);
      if (!ok) {
        leftOut(file, key, "not a number");
        continue;
      }
      out[name] = d;
    } else if (type == "texts") {
      // The stated size is checked before anything is read by it.
      bool ok = false;
      // beginWriteArray stored this count beside the type. A list of two entries is a group with
      // type=texts, size=2, 1\v and 2\v. A missing size fails the conversion and is refused like a
      // negative one.
      const qlonglong n = s.value(key + "/size").toLongLong(&ok);
      if (!ok || n < 0 || static_cast<unsigned long long>(n) > kMaxStoredListEntries) {
        // Only the first 40 characters of the size are quoted, so a huge value cannot flood the
        // log.
        leftOut(file, key,
                "a list of " + s.value(key + "/size").toString().left(40).toStdString() + " entries (at most " +
                    std::to_string(kMaxStoredListEntries) + ")");
        continue;
      }
      std::vector<std::string> list;
      list.reserve(static_cast<size_t>(n));
      // Both the reason for refusal and the signal to stop: one bad entry drops the whole list, so
      // a caller never gets a shortened one.
      std::string bad;
      s.beginReadArray(key);
      for (qlonglong i = 0; i < n && bad.empty(); ++i) {
        s.setArrayIndex(static_cast<int>(i));
        // The stated size may exceed what is there: size=3 with two entries stops at i = 2 and
        // reports entry 3, counting from 1 as the file does.
        if (!s.contains(QStringLiteral("v"))) {
          bad = "entry " + std::to_string(i + 1) + " is missing";
          break;
        }
        const QByteArray b = s.value(QStringLiteral("v")).toByteArray();
        if (!fits(b)) bad = "entry " + std::to_string(i + 1) + " is " + tooLong;
        else list.push_back(toStd(b));
      }
      // Must run before the continue below, or the keys of later groups would be looked up inside
      // this array.
      s.endArray();
      if (!bad.empty()) {
        leftOut(file, key, bad);
        continue;
      }
      out[name] = std::move(list);
    } else {
      leftOut(file, key, "no known type");
    }
  }
  return out;
}

// Lets QSettings write a temporary file and returns its bytes. Failure is an empty text, but an
// empty map may give that too, so the caller has to compare the result with what it passed in.
std::string writeIni(const ValueMap& values) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString path = dir.filePath(QStringLiteral("out.conf"));
  {
    QSettings s(path, QSettings::IniFormat);
    for (const auto& [key, value] : values) {
      const QString k = QString::fromStdString(key);
      if (auto* t = std::get_if<std::string>(&value)) {
        s.setValue(k + "/type", "text");
        s.setValue(k + "/value", toQt(*t));
      } else if (auto* d = std::get_if<double>(&value)) {
        // The value goes out with 17 significant digits, enough to tell any two doubles apart: 0.1
        // is written as 0.10000000000000001 and reads back as 0.1.
        s.setValue(k + "/type", "double");
        // Shortest text that reads back as the same double.
        s.setValue(k + "/value", QString::number(*d, 'g', 17));
      } else if (auto* list = std::get_if<std::vector<std::string>>(&value)) {
        s.setValue(k + "/type", "texts");
        // Giving the size up front writes it even for an empty list, which then reads back as
        // size=0 instead of being refused for a missing size.
        s.beginWriteArray(k, static_cast<int>(list->size()));
        for (size_t i = 0; i < list->size(); ++i) {
          s.setArrayIndex(static_cast<int>(i));
          s.setValue("v", toQt((*list)[i]));
        }
        s.endArray();
      } else if (auto* b = std::get_if<std::vector<unsigned char>>(&value)) {
        s.setValue(k + "/type", "bytes");
        s.setValue(k + "/value", QByteArray(reinterpret_cast<const char*>(b->data()), static_cast<qsizetype>(b->size())));
      }
    }
    // Forces the write now, while the status can still be checked; the destructor would write too,
    // but could report nothing.
    s.sync();
    if (s.status() != QSettings::NoError) return {};
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return toStd(f.readAll());
}

// The map is empty for a missing or unreadable file as well as for an empty one, so callers must
// look at read.status to tell these apart.
ValueMap loadValues(const std::string& path, SettingsBytes& read) {
  read = readSettingsBytes(path, kMaxSettingsFileBytes);
  if (read.status != SettingsRead::Ok) return {};
  return parseIni(read.bytes, path);
}

// The values in memory; a writable store merges its own changes into the
// file as it is when it writes, as QSettings does.
class FileUserDefaults final : public UserDefaults {
 public:
  FileUserDefaults(std::string path, bool writable, ValueMap values)
      : path_(std::move(path)), writable_(writable), values_(std::move(values)) {}
  // Saves pending changes when the store goes away; for a store that is not writable this does
  // nothing.
  ~FileUserDefaults() override { synchronize(); }

  bool has(const std::string& key) const override { return values_.count(key) != 0; }
  std::optional<std::string> text(const std::string& key) const override { return get<std::string>(key); }
  std::optional<double> number(const std::string& key) const override { return get<double>(key); }
  std::optional<std::vector<std::string>> texts(const std::string& key) const override {
    return get<std::vector<std::string>>(key);
  }
  std::optional<std::string> bytes(const std::string& key) const override {
    auto v = get<std::vector<unsigned char>>(key);
    if (!v) return std::nullopt;
    return std::string(v->begin(), v->end());
  }

  void setText(const std::string& key, const std::string& value) override { set(key, value); }
  void setNumber(const std::string& key, double value) override { set(key, value); }
  void setTexts(const std::string& key, const std::vector<std::string>& value) override { set(key, value); }
  void setBytes(const std::string& key, const std::string& value) override {
    set(key, std::vector<unsigned char>(value.begin(), value.end()));
  }
  void remove(const std::string& key) override {
    values_.erase(key);
    // The empty optional records a removal. Without it the merge in synchronize would bring the
    // key back from the file.
    changes_[key] = std::nullopt;
  }

  void synchronize() override {
    if (!writable_ || changes_.empty()) return;
    SettingsBytes read;
    // Reading afresh keeps what others wrote since loading. If a=1 was loaded, this store set b=2
    // and the file now says a=5, the merge holds a=5 and b=2.
    ValueMap merged = loadValues(path_, read);
    // Something other than a regular file at the path is left untouched. The changes are forgotten
    // as pending, but values_ still has them, so getters go on returning them.
    if (read.status == SettingsRead::NotRegular) {
      logf("settings %s: %s; the changes are not saved", path_.c_str(), read.error.c_str());
      changes_.clear();
      return;
    }
    for (const auto& [key, value] : changes_) {
      if (value) merged[key] = *value;
      else merged.erase(key);
    }
    const std::string text = writeIni(merged);
    std::string error;
    // An empty text for a map with entries means writeIni failed, and writing it would wipe the
    // file. With no entries, as after removing the last key, the empty text is right and is
    // written.
    if (text.empty() && !merged.empty()) {
      logf("settings %s: cannot be written", path_.c_str());
    } else if (writeSettingsBytes(path_, text, &error) != 0) {
      logf("settings %s: not saved: %s", path_.c_str(), error.c_str());
    } else {
      // From here on the getters also see what others had changed in the file. When saving fails,
      // values_ stays as it was, with this store's own changes in it.
      values_ = std::move(merged);
    }
    // A change that could not be saved stays in memory only, and is not retried.
    changes_.clear();
  }

 private:
  template <typename T>
  std::optional<T> get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
  }
  void set(const std::string& key, Value value) {
    // Copied here first, because the next line moves the value away.
    values_[key] = value;
    changes_[key] = std::move(value);
  }

  std::string path_;
  bool writable_;
  // What the getters see, including changes that are not saved yet.
  ValueMap values_;
  // Pending changes by key, the last one winning: a value means set, an empty optional means
  // remove.
  std::map<std::string, std::optional<Value>> changes_;
};

// Does not fail on a bad file: the problem is logged and the store starts empty, still writable. A
// missing file is normal and is not logged.
std::unique_ptr<UserDefaults> openWritable(const std::string& path) {
  SettingsBytes read;
  ValueMap values = loadValues(path, read);
  if (read.status != SettingsRead::Ok && read.status != SettingsRead::Missing)
    logf("settings %s: %s; the defaults apply", path.c_str(), read.error.c_str());
  return std::make_unique<FileUserDefaults>(path, true, std::move(values));
}

}  // namespace

std::string systemSettingsPath() { return userConfigFolder() + "/Twinsweep/Twinsweep.conf"; }

std::unique_ptr<UserDefaults> makeSystemUserDefaults() { return openWritable(systemSettingsPath()); }

std::unique_ptr<UserDefaults> makeFileUserDefaults(const std::string& iniPath) { return openWritable(iniPath); }

// Stricter than openWritable: a file that exists but cannot be read gives null and the reason in
// error, if the caller passed one. A missing file still gives an empty store. Sets on the result
// stay in memory, since it is not writable.
std::unique_ptr<UserDefaults> readSettingsFile(const std::string& iniPath, std::string* error) {
  SettingsBytes read;
  ValueMap values = loadValues(iniPath, read);
  if (read.status != SettingsRead::Ok && read.status != SettingsRead::Missing) {
    if (error) *error = read.error;
    return nullptr;
  }
  return std::make_unique<FileUserDefaults>(iniPath, false, std::move(values));
}

}  // namespace platform
