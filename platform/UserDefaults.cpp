#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

bool MemoryUserDefaults::has(const std::string& key) const { return values_.count(key) != 0; }

std::optional<std::string> MemoryUserDefaults::text(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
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

// INI files lose types (a double becomes text, a one-entry list a plain text),
// so each key is stored as a group holding its type and its value. Texts are
// kept as raw bytes (@ByteArray) so names that are not UTF-8 survive.
class IniUserDefaults final : public UserDefaults {
 public:
  explicit IniUserDefaults(std::unique_ptr<QSettings> settings) : s_(std::move(settings)) {}

  bool has(const std::string& key) const override { return s_->contains(typeKey(key)); }

  std::optional<std::string> text(const std::string& key) const override {
    if (type(key) != "text") return std::nullopt;
    return toStd(s_->value(valueKey(key)).toByteArray());
  }
  std::optional<double> number(const std::string& key) const override {
    if (type(key) != "double") return std::nullopt;
    bool ok = false;
    double d = s_->value(valueKey(key)).toString().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
  }
  std::optional<std::vector<std::string>> texts(const std::string& key) const override {
    if (type(key) != "texts") return std::nullopt;
    std::vector<std::string> out;
    const QString base = QString::fromStdString(key);
    int n = s_->beginReadArray(base);
    for (int i = 0; i < n; ++i) {
      s_->setArrayIndex(i);
      out.push_back(toStd(s_->value("v").toByteArray()));
    }
    s_->endArray();
    return out;
  }
  std::optional<std::string> bytes(const std::string& key) const override {
    if (type(key) != "bytes") return std::nullopt;
    return toStd(s_->value(valueKey(key)).toByteArray());
  }

  void setText(const std::string& key, const std::string& value) override {
    clear(key);
    s_->setValue(typeKey(key), "text");
    s_->setValue(valueKey(key), toQt(value));
  }
  void setNumber(const std::string& key, double value) override {
    clear(key);
    s_->setValue(typeKey(key), "double");
    // Shortest text that reads back as the same double.
    s_->setValue(valueKey(key), QString::number(value, 'g', 17));
  }
  void setTexts(const std::string& key, const std::vector<std::string>& value) override {
    clear(key);
    s_->setValue(typeKey(key), "texts");
    s_->beginWriteArray(QString::fromStdString(key), static_cast<int>(value.size()));
    for (size_t i = 0; i < value.size(); ++i) {
      s_->setArrayIndex(static_cast<int>(i));
      s_->setValue("v", toQt(value[i]));
    }
    s_->endArray();
  }
  void setBytes(const std::string& key, const std::string& value) override {
    clear(key);
    s_->setValue(typeKey(key), "bytes");
    s_->setValue(valueKey(key), toQt(value));
  }
  void remove(const std::string& key) override { clear(key); }
  void synchronize() override { s_->sync(); }

 private:
  static QString typeKey(const std::string& key) { return QString::fromStdString(key) + "/type"; }
  static QString valueKey(const std::string& key) { return QString::fromStdString(key) + "/value"; }
  static QByteArray toQt(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
  static std::string toStd(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }
  QString type(const std::string& key) const { return s_->value(typeKey(key)).toString(); }
  void clear(const std::string& key) { s_->remove(QString::fromStdString(key)); }

  std::unique_ptr<QSettings> s_;
};

}  // namespace

std::unique_ptr<UserDefaults> makeSystemUserDefaults() {
  // QSettings' user scope follows XDG_CONFIG_HOME on Linux.
  return std::make_unique<IniUserDefaults>(
      std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Twinsweep", "Twinsweep"));
}

std::unique_ptr<UserDefaults> makeFileUserDefaults(const std::string& iniPath) {
  return std::make_unique<IniUserDefaults>(
      std::make_unique<QSettings>(QString::fromLocal8Bit(iniPath.c_str()), QSettings::IniFormat));
}

}  // namespace platform
