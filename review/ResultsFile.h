#pragma once
// The results as a file: the JSON document that twinsweep-scan --json writes
// and the program exports and opens, and the CSV export. One writer and one
// reader, so both faces keep one schema.
//
//   {"groups": [{"kind": 50, "size": 4096, "original": "/a", "copies": ["/a", "/b"]}, ...],
//    "totalCount": N, "totalDuplicateCount": N, "wastedSpaceDuplicates": N,
//    "selected": ["/b"]}        (and the command line's removal fields)
//
// Paths are bytes: valid UTF-8 stays as it is, any other byte is written as
// \udcXX (the surrogateescape convention) and read back to that byte.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Records.h"
#include "platform/FactsSource.h"

namespace review {

// The length of the well-formed UTF-8 sequence at the start of bytes (no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
size_t utf8SequenceLength(std::string_view bytes);

// A quoted JSON string of path bytes, recoverable as described above.
std::string jsonString(std::string_view bytes);

using TextSink = std::function<void(std::string_view)>;

struct ResultTotals {
  int64_t totalCount = 0;
  uint64_t totalDuplicateCount = 0;
  uint64_t wastedSpaceDuplicates = 0;
};

// Writes the document's opening: "{", the groups and the totals, without
// the closing brace, so a writer may add fields (writeSelected, its own).
void writeResultsHead(const engine::GroupList& groups, const ResultTotals& totals, const TextSink& out);
void writeSelected(const engine::CopyList& selected, const TextSink& out);
// "}\n".
void writeResultsEnd(const TextSink& out);

// One row per copy: group number (from 1), kind name, size of one copy, path,
// and "selected" or "kept". Quoted by RFC 4180; the path column holds the
// path's own bytes, so a name that is not UTF-8 reads back exactly (and as
// the JSON gives it when decoded with surrogateescape).
void writeResultsCsv(const engine::GroupList& groups, const engine::CopyList& selected, const TextSink& out);

// "Folder", "Photo"...; "Unknown" for a group whose original was gone.
std::string kindName(const std::optional<int64_t>& type);

// What a results document holds, as read.
struct ResultsDocument {
  struct Group {
    std::optional<int64_t> kind;
    int64_t size = 0;
    std::string original;
    std::vector<std::string> copies;
  };
  std::vector<Group> groups;
  ResultTotals totals;
  std::vector<std::string> selected;
};

// Bounds on what a reader accepts: a results file is data from anywhere.
struct ReadLimits {
  size_t maxBytes = size_t(1) << 30;  // 1 GiB of text
  size_t maxDepth = 32;
  size_t maxItems = 20'000'000;       // paths and values all told
};

// Parses a document; on failure answers nothing and says why in error
// (with the byte offset where reading stopped).
std::optional<ResultsDocument> parseResults(std::string_view text, std::string& error,
                                            const ReadLimits& limits = {});
// Reads and parses a file, refusing one larger than limits.maxBytes.
std::optional<ResultsDocument> readResultsFile(const std::string& path, std::string& error,
                                               const ReadLimits& limits = {});

// The groups of a document as they stand on disk now. Every path is looked
// at again without following links: a copy that is gone, or whose kind or
// size no longer matches its group, is dropped, and so is a group left with
// fewer than two copies. The copies carry the facts taken now, so removal's
// checks apply to them as after a scan.
struct LoadedResults {
  engine::GroupList groups;
  engine::CopyList selected;  // the document's selection, of the copies kept
  ResultTotals totals;        // recomputed for what was kept
  size_t droppedCopies = 0;  // gone, changed, or the same item as another copy
  size_t droppedGroups = 0;  // left with fewer than two copies
};
LoadedResults loadResults(const ResultsDocument& doc, const platform::FactsSource& fs = platform::systemFacts());

}  // namespace review
