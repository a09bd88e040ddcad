#pragma once
// Per-user key-value store of the preferences: texts, doubles, arrays of texts
// and byte data. Texts are byte strings; they are stored as given.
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

// The Linux store: an INI file in the XDG config folder
// (~/.config/Twinsweep/Twinsweep.conf). Values carry their type, so a double
// reads back as a double and a one-entry array as an array.
std::unique_ptr<UserDefaults> makeSystemUserDefaults();
// The same store on an explicit file (tests, the command-line tool's --config).
std::unique_ptr<UserDefaults> makeFileUserDefaults(const std::string& iniPath);

}  // namespace platform
