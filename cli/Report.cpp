/*
 * Writes the result of a run as text for people or as one JSON document. Both reports read the
 * same RunReport and sort its outcomes with classify(), so they agree on what was removed, kept or
 * failed. Paths and reasons are escaped for their target, by terminalText() or jsonString().
 * Everything goes through the one Output, which keeps the pieces in order.
 */
#include "cli/Report.h"

#include <string_view>
#include <unordered_set>

#include "cli/Escape.h"
#include "review/ResultsFile.h"
#include "review/SizeFormat.h"

namespace cli {
namespace {

std::string sizeText(uint64_t bytes) { return review::convertNumberToString(static_cast<int64_t>(bytes)); }

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

enum class Handled { Removed, Kept, Failed };

// An outcome that is neither removed nor kept counts as failed, so none is lost from the totals.
Handled classify(const removal::RemovalOutcome& o) {
  if (o.removed()) return Handled::Removed;
  if (o.kept()) return Handled::Kept;
  return Handled::Failed;
}

void appendLine(Output& out, const char* label, const std::string& path, const std::string& reason) {
  out += "  ";
  out += label;
  // Paths start in one column: "removed" gets 6 spaces and "would remove" gets 1. A label of 13
  // characters or more would still get one space.
  const size_t width = std::string_view(label).size();
  out += std::string(width < 13 ? 13 - width : 1, ' ');
  out += terminalText(path);
  if (!reason.empty()) out += ": " + terminalText(reason);
  out += '\n';
}

}  // namespace

std::string kindName(const std::optional<int64_t>& type) { return review::kindName(type); }

std::string methodTitle(removal::RemovalMethod method) {
  for (const auto& [m, title] : removal::removalChoices())
    if (m == method) return title;
  // Reached only when removalChoices() does not list the method.
  return "Removal";
}

void Output::flush() {
  // With no file the text stays in buffer_.
  if (!file_ || buffer_.empty()) return;
  write(buffer_);
  buffer_.clear();
}

void Output::write(std::string_view text) {
  // The length is passed along, so a zero byte in the text does not end it early.
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

void textReport(const RunReport& r, Output& out) {
  // Looks copies up by object, not by path, so r.selected must hold the same objects as the
  // groups' listAll. The set borrows the pointers and does not keep them alive.
  std::unordered_set<const engine::duplicateFile*> selected;
  for (const auto& c : r.selected) selected.insert(c.get());

  for (const auto& g : r.groups) {
    out += kindName(g->type) + ": " + plural(g->listAll.size(), "copy", "copies") + ", " +
           sizeText(static_cast<uint64_t>(g->sizeFile)) + " each\n";
    for (size_t i = 0; i < g->listAll.size(); ++i) {
      const auto& c = g->listAll[i];
      // Without a selection the first entry is shown as the original, so this relies on the order
      // of listAll.
      const char* label = r.selectionMade ? (selected.count(c.get()) ? "remove" : "keep")
                                          : (i == 0 ? "original" : "copy");
      appendLine(out, label, c->urlFile, "");
    }
    out += '\n';
  }

  if (r.method) {
    const bool dry = r.dryRun;
    out += methodTitle(*r.method) + (dry ? " (dry run, nothing was changed):\n" : ":\n");
    size_t removed = 0, kept = 0, failed = 0;
    for (const auto& o : r.outcomes) {
      switch (classify(o)) {
        case Handled::Removed:
          ++removed;
          appendLine(out, dry ? "would remove" : "removed", o.path, "");
          break;
        case Handled::Kept:
          ++kept;
          appendLine(out, dry ? "would keep" : "kept", o.path, o.reason);
          break;
        case Handled::Failed:
          ++failed;
          appendLine(out, dry ? "would fail" : "failed", o.path, o.reason);
          break;
      }
    }
    if (r.outcomes.empty()) out += "  nothing selected\n";
    // With five outcomes, three removed, one kept and one failed, this reads "Removed 3 of 5
    // selected copies, 1 kept, 1 failed."
    out += std::string(dry ? "Would remove " : "Removed ") + std::to_string(removed) + " of " +
           plural(r.outcomes.size(), "selected copy", "selected copies");
    if (kept) out += ", " + std::to_string(kept) + " kept";
    if (failed) out += ", " + std::to_string(failed) + " failed";
    out += ".\n\n";
  } else if (r.selectionMade) {
    out += plural(r.selected.size(), "copy", "copies") + " selected for removal; nothing was changed (add --remove).\n\n";
  }

  out += "Examined " + plural(static_cast<uint64_t>(r.totalCount), "item", "items") + ": ";
  if (r.groups.empty()) {
    out += "no duplicates found.\n";
  } else {
    out += plural(r.totalDuplicateCount, "duplicate", "duplicates") + " in " +
           plural(r.groups.size(), "group", "groups") + ", " + sizeText(r.wastedSpaceDuplicates) + " in total.\n";
  }
  if (r.cache)
    out += "Content cache: " + plural(r.cache->hits, "hit", "hits") + ", " + plural(r.cache->misses, "miss", "misses") +
           (r.cache->resultReused ? "; the result of the last scan of this tree, with these settings, used again.\n"
                                  : ".\n");
}

void jsonReport(const RunReport& r, Output& out) {
  const review::TextSink sink = [&out](std::string_view text) { out += text; };
  // The head leaves the JSON object open. The parts added here therefore begin with a comma, and
  // writeResultsEnd() must come last.
  review::writeResultsHead(r.groups, {r.totalCount, r.totalDuplicateCount, r.wastedSpaceDuplicates}, sink);
  if (r.cache)
    out += ", \"cache\": {\"hits\": " + std::to_string(r.cache->hits) + ", \"misses\": " + std::to_string(r.cache->misses) +
           ", \"resultReused\": " + (r.cache->resultReused ? "true" : "false") + "}";

  // The separator depends on first, not on the index, because skipped outcomes must not leave a
  // comma behind. When nothing matches, the list is written as [].
  auto pathList = [&](const char* name, auto&& pick) {
    out += ",\n\"";
    out += name;
    out += "\": [";
    bool first = true;
    for (const auto& o : r.outcomes) {
      if (!pick(o)) continue;
      out += first ? "" : ", ";
      first = false;
      out += jsonString(o.path);
    }
    out += "]";
  };
  // Unlike pathList, writes an object for each outcome, with its reason even when that is empty.
  auto reasonList = [&](const char* name, Handled which) {
    out += ",\n\"";
    out += name;
    out += "\": [";
    bool first = true;
    for (const auto& o : r.outcomes) {
      if (classify(o) != which) continue;
      out += first ? "" : ", ";
      first = false;
      out += "{\"path\": " + jsonString(o.path) + ", \"reason\": " + jsonString(o.reason) + "}";
    }
    out += "]";
  };

  if (r.selectionMade) review::writeSelected(r.selected, sink);
  // Without a removal method these members are absent, not empty, so a reader can tell "not asked"
  // from "nothing removed".
  if (r.method) {
    out += ",\n\"dryRun\": ";
    out += r.dryRun ? "true" : "false";
    pathList("removed", [](const removal::RemovalOutcome& o) { return classify(o) == Handled::Removed; });
    reasonList("kept", Handled::Kept);
    reasonList("failed", Handled::Failed);
  }
  review::writeResultsEnd(sink);
}

}  // namespace cli
