#pragma once
// The two output forms of a run: text for people, one JSON document for
// scripts.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Records.h"
#include "removal/Remover.h"

namespace cli {

struct RunReport {
  engine::GroupList groups;  // in the order the grouping formed them
  int64_t totalCount = 0;
  uint64_t totalDuplicateCount = 0;
  uint64_t wastedSpaceDuplicates = 0;
  struct CacheStats {
    uint64_t hits = 0, misses = 0;
    bool resultReused = false;
  };
  std::optional<CacheStats> cache;  // --cache-stats

  bool selectionMade = false;      // --keep was given
  engine::CopyList selected;       // the copies --keep chose, in selection order
  std::optional<removal::RemovalMethod> method;
  bool dryRun = false;
  std::vector<removal::RemovalOutcome> outcomes;
};

// Text written out in chunks: a result of a million files is never held in
// memory as one text. Without a file it only collects (text()).
class Output {
 public:
  explicit Output(FILE* file = nullptr) : file_(file) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Output& operator+=(std::string_view text) {
    // A large piece (a result's groups come in pieces of tens of KiB) goes
    // out as it stands, not copied into the buffer first.
    if (file_ && text.size() >= kChunk / 4) {
      flush();
      write(text);
      return *this;
    }
    buffer_.append(text);
    if (file_ && buffer_.size() >= kChunk) flush();
    return *this;
  }
  Output& operator+=(char c) { return *this += std::string_view(&c, 1); }
  void flush();
  const std::string& text() const { return buffer_; }

 private:
  void write(std::string_view text);

  static constexpr size_t kChunk = 64 * 1024;
  FILE* file_;
  std::string buffer_;
};

void textReport(const RunReport& report, Output& out);
void jsonReport(const RunReport& report, Output& out);

// "Folder", "Photo"...; "Unknown" for a group whose original was gone.
std::string kindName(const std::optional<int64_t>& type);
std::string methodTitle(removal::RemovalMethod method);

}  // namespace cli
