#pragma once
// File-name extension to content families, from the shared MIME database
// (by name only). Stands in for the type identifiers of other systems.
#include <string_view>

namespace platform {

struct TypeFamilies {
  bool image = false;
  bool audioVisual = false;
  bool text = false;
  bool sourceCode = false;
  bool pdf = false;
  bool archive = false;
};

// An unknown or missing extension belongs to no family. Thread-safe.
TypeFamilies classifyExtension(std::string_view extension);

}  // namespace platform
