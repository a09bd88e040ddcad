#pragma once
// Where records read an item's facts; tests substitute their own answers.
#include <optional>
#include <string>

#include "platform/FileFacts.h"

namespace platform {

class FactsSource {
 public:
  virtual ~FactsSource() = default;
  virtual std::optional<FileFacts> facts(const std::string& path) const = 0;
};

// lstat/statx of the real file system.
const FactsSource& systemFacts();

}  // namespace platform
