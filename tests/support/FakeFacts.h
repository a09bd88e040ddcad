#pragma once
// Facts for invented paths, so tests can choose kinds and creation dates.
#include <map>
#include <optional>
#include <string>

#include "platform/FactsSource.h"

namespace testsupport {

class FakeFacts : public platform::FactsSource {
 public:
  std::map<std::string, platform::FileFacts> items;

  std::optional<platform::FileFacts> facts(const std::string& path) const override {
    auto it = items.find(path);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  void add(const std::string& path, platform::ItemKind kind, std::optional<double> created = std::nullopt) {
    platform::FileFacts f;
    f.kind = kind;
    f.creationSeconds = created;
    items[path] = f;
  }
};

}  // namespace testsupport
