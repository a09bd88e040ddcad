#pragma once
// Per-user key-value store of the preferences: texts, doubles, arrays of texts
// and byte data. Texts are byte strings; they are stored as given.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  virtual bool has(const std::string& key) const = 0;
  // Each reader answers nothing when the key is missing or holds another type.
  virtual std::optional<std::string> text(const std::string& key) const = 0;
  virtual std::optional<double> number(const std::string& key) const = 0;
  virtual std::optional<std::vector<std::string>> texts(const std::string& key) const = 0;
  virtual std::optional<std::string> bytes(const std::string& key) const = 0;

  virtual void setText(const std::string& key, const std::string& value) = 0;
  virtual void setNumber(const std::string& key, double value) = 0;
  virtual void setTexts(const std::string& key, const std::vector<std::string>& value) = 0;
  virtual void setBytes(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
  virtual void synchronize() = 0;
};

// For tests and headless runs that must not touch the user's settings.
class MemoryUserDefaults final : public UserDefaults {
 public:
  using Value = std::variant<std::string, double, std::vector<std::string>, std::vector<unsigned char>>;

  bool has(const std::string& key) const override;
  std::optional<std::string> text(const std::string& key) const override;
  std::optional<double> number(const std::string& key) const override;
  std::optional<std::vector<std::string>> texts(const std::string& key) const override;
  std::optional<std::string> bytes(const std::string& key) const override;
  void setText(const std::string& key, const std::string& value) override;
  void setNumber(const std::string& key, double value) override;
  void setTexts(const std::string& key, const std::vector<std::string>& value) override;
  void setBytes(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  void synchronize() override {}

  const std::map<std::string, Value>& values() const { return values_; }

 private:
  std::map<std::string, Value> values_;
};

// What a value read from a settings file may be. Beyond these, or of an
// unknown type, a value is left out with a log line, so that its reader falls
// back to the default; nothing is ever allocated by a stated size.
inline constexpr size_t kMaxStoredListEntries = 100000;     // entries of an array of texts
inline constexpr size_t kMaxStoredTextBytes = 64 * 1024;     // a text, an array entry, byte data
inline constexpr size_t kMaxSettingsFileBytes = 16u << 20;   // the whole file

// The Linux store: an INI file in the XDG config folder
// ($XDG_CONFIG_HOME/Twinsweep/Twinsweep.conf). Values carry their type, so a
// double reads back as a double and a one-entry array as an array. Changes
// are kept in memory and written by synchronize() (and on destruction) over
// the file as it is then, in one rename of a temporary file beside it; the
// file is never written through a symbolic link or over anything but a
// regular file (the change is then logged and kept in memory only).
std::unique_ptr<UserDefaults> makeSystemUserDefaults();
std::string systemSettingsPath();
// The same store on an explicit file (tests).
std::unique_ptr<UserDefaults> makeFileUserDefaults(const std::string& iniPath);
// A read-only view of a settings file (the command-line tool): changes stay
// in memory and the file is never written. A missing file gives an empty
// store; anything but a regular file (or a link to one), an unreadable one
// or one too large gives nothing, with the reason in `error`.
std::unique_ptr<UserDefaults> readSettingsFile(const std::string& iniPath, std::string* error);

}  // namespace platform
