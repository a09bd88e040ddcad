/*
 * Lists the recorded removal runs, or undoes the last one and tells what became of each item. Both
 * paths take their facts from the removal library and only format them here, with results on
 * stdout and failures on stderr. The exit status is 1 when the journal cannot be read, the undo is
 * refused or not everything was restored.
 */
#include "cli/UndoCommand.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "cli/Escape.h"
#include "platform/Log.h"
#include "removal/Journal.h"
#include "removal/Undo.h"

namespace cli {
namespace {

void put(FILE* f, const std::string& text) { std::fwrite(text.data(), 1, text.size(), f); }

std::string localTime(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&t, &local);
  // A four-digit year gives 19 characters plus the terminator, well within the 32 bytes.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Only 1 takes the singular: 0 gives "0 copies".
std::string copies(size_t n) { return std::to_string(n) + (n == 1 ? " copy" : " copies"); }

int listJournal() {
  const removal::Journal journal = removal::Journal::standard();
  std::string error;
  const auto runs = journal.read(&error);
  if (!error.empty()) {
    put(stderr, "twinsweep-scan: cannot read the removal journal: " + error + "\n");
    return 1;
  }
  if (runs.empty()) {
    put(stdout, "No removal recorded in " + terminalText(journal.path()) + ".\n");
    return 0;
  }
  // Points into runs, so the loop below can find the same run by its address; runs must stay
  // unchanged until then.
  const removal::JournalRun* next = removal::Journal::lastUndoable(runs);
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    std::string line = localTime(run->time) + "  " + removal::methodTitle(run->method) + "  " + copies(run->entries.size());
    // The order of the tests matters: an undone run shows its counts whatever its method, and a
    // clone run is told apart before undoable copies are counted.
    if (run->undone)
      line += "  undone (" + std::to_string(run->restored) + " restored, " + std::to_string(run->notRestored) + " not)";
    else if (run->method == removal::RemovalMethod::Clone)
      line += "  nothing to put back";
    else if (run->undoableCount() == 0)
      line += "  not undoable";
    else
      line += "  " + std::to_string(run->undoableCount()) + " undoable";
    if (&*run == next) line += "  <- next --undo";
    put(stdout, line + "\n");
    for (const auto& e : run->entries)
      put(stdout, "    " + terminalText(e.path) + "  (" + removal::nowStandsText(e.now) +
                      (e.undoable() ? ")" : ", " + removal::notUndoableText(e.now) + ")") + "\n");
  }
  return 0;
}

}  // namespace

int runUndoCommand(const Options& o) {
  if (!o.verbose) platform::setLogSink([](const std::string&) {});
  if (o.list) return listJournal();
  const removal::UndoReport report = removal::undoLastRun();
  // A refusal ends the command before any heading or item is printed.
  if (!report.refused.empty()) {
    put(stderr, "twinsweep-scan: " + report.refused + "\n");
    return 1;
  }
  put(stdout, "Undoing " + removal::methodTitle(report.method) + " of " + localTime(report.runTime) + ":\n");
  for (const auto& item : report.items)
    put(stdout, std::string(item.restored ? "restored      " : "not restored  ") + terminalText(item.path) + ": " +
                    terminalText(item.detail) + "\n");
  const size_t restored = report.restoredCount();
  put(stdout, std::to_string(restored) + " of " + copies(report.items.size()) + " restored.\n");
  // Only a warning: the items are already reported by now, and the exit status still follows
  // allRestored alone.
  if (!report.journalError.empty())
    put(stderr, "twinsweep-scan: the run could not be marked undone: " + report.journalError + "\n");
  std::fflush(stdout);
  return report.allRestored() ? 0 : 1;
}

}  // namespace cli
