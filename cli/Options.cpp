/*
 * Turns the command line into an Options value or a single error message, and holds the usage and
 * help texts. parseArguments() walks the arguments once, separates each option's name from its
 * value and stores the result, with small helpers reading numbers, lists and method names. Rules
 * that concern several options together are checked after the walk, when the order of the
 * arguments no longer matters. The first error ends the walk, so options that come with an error
 * are incomplete and must not be acted on.
 */
#include "cli/Options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/Paths.h"
#include "review/KeepRules.h"

namespace cli {
namespace {

// Reads plain decimal digits; a sign, a space or a unit makes it fail. out is written only on
// success.
bool parseByteCount(const std::string& text, int64_t& out) {
  // Nineteen digits reach at most 9999999999999999999, which still fits in 64 unsigned bits, so
  // the loop cannot overflow. Leading zeros count towards the length.
  if (text.empty() || text.size() > 19) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // The largest int64_t, 9223372036854775807, also has 19 digits, so a number one higher passes
  // the length test and is refused here.
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
  out = static_cast<int64_t>(value);
  return true;
}

// The match is exact, so "Trash" gives nothing and parseArguments() reports it. The words are
// repeated in that error message, in usageText() and in helpText(); a new method has to be added
// to each.
std::optional<removal::RemovalMethod> methodNamed(const std::string& name) {
  using removal::RemovalMethod;
  if (name == "trash") return RemovalMethod::MoveToTrash;
  if (name == "delete") return RemovalMethod::PermanentDelete;
  if (name == "alias") return RemovalMethod::Alias;
  if (name == "symlink") return RemovalMethod::SymLink;
  if (name == "hardlink") return RemovalMethod::HardLink;
  if (name == "clone") return RemovalMethod::Clone;
  return std::nullopt;
}

// Options that take a value accept both "--name=VALUE" and "--name VALUE".
const char* const kValueOptions[] = {"--min-size", "--ignore-ext", "--ignore-folder", "--config", "--keep", "--remove",
                                    "--keep-in", "--keep-by"};

}  // namespace

// Cuts at each comma, then trims, drops one dot and lower-cases: "Jpg, .PNG,,tar.gz" gives jpg,
// png and tar.gz. Order and duplicates are kept.
std::vector<std::string> parseExtensionList(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test includes list.size() so that an empty list or a trailing comma yields one last empty
  // item, which is dropped below. After the last item start is size() + 1, which ends the loop.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string item = list.substr(start, comma - start);
    // Tolerate "jpg, png" and ".jpg": the stored form has neither.
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.erase(item.begin());
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    // Has to follow the trimming, since in " .jpg" the dot is not yet first. Only one dot goes, so
    // "..gz" is stored as ".gz", and a lone "." becomes empty and is left out.
    if (!item.empty() && item.front() == '.') item.erase(item.begin());
    if (!item.empty()) out.push_back(platform::asciiLower(item));
    start = comma + 1;
  }
  return out;
}

// Starts at argv[1], since argv[0] is the program. Options and paths may be mixed in any order.
// When an option with a single value is repeated the last one wins, while the ignore lists and
// --keep-in add up.
ParseResult parseArguments(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  // Keeps the first message and does not leave the loop by itself: the rest of the current pass
  // still runs, and the loop condition then stops before the next argument.
  auto fail = [&](std::string message) {
    if (result.error.empty()) result.error = std::move(message);
  };

  bool optionsEnded = false;
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    const std::string arg = argv[i];
    // An empty argument and a lone "-" are too short to be options and count as paths.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.paths.push_back(arg);
      continue;
    }
    // Lets a path begin with a dash: "-- -old" scans "-old". A second "--" is itself taken as a
    // path, because the test above catches it first.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Parsing goes on after this, so a wrong option later in the line is still reported as an
    // error.
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      continue;
    }

    std::string name = arg;
    std::optional<std::string> value;
    // Only the first "=" splits, so "--config=a=b" names the file "a=b". "--ignore-ext=" gives an
    // empty value, which differs from no value at all and so does not consume the next argument.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    bool takesValue = false;
    for (const char* v : kValueOptions) takesValue = takesValue || name == v;
    if (takesValue && !value) {
      // The next argument is taken whatever it looks like: "--config --json" reads a file named
      // "--json". Advancing i keeps the value from being parsed again as an option or a path.
      if (i + 1 >= argc) {
        fail(name + " needs a value");
        break;
      }
      value = argv[++i];
    }
    // An unknown name written with "=" also ends here, before the names are compared.
    if (!takesValue && value) {
      fail(name + " takes no value");
      break;
    }

    // Opposite switches write the same field, so the later one wins: "--hidden --no-hidden" leaves
    // "n". Fields no option touches stay empty, which means the stored preference applies.
    if (name == "--version") o.version = true;
    else if (name == "--json") o.json = true;
    else if (name == "--photos") o.photos = true;
    else if (name == "--include-shared") o.includeShared = true;
    else if (name == "--dry-run" || name == "-n") o.dryRun = true;
    else if (name == "--verbose" || name == "-v") o.verbose = true;
    else if (name == "--undo") o.undo = true;
    else if (name == "--list") o.list = true;
    else if (name == "--no-cache") o.noCache = true;
    else if (name == "--cache-stats") o.cacheStats = true;
    else if (name == "--subdirs") o.checkSubDir = "y";
    else if (name == "--no-subdirs") o.checkSubDir = "n";
    else if (name == "--hidden") o.checkHdn = "y";
    else if (name == "--no-hidden") o.checkHdn = "n";
    else if (name == "--packages") o.checkPKG = "y";
    else if (name == "--no-packages") o.checkPKG = "n";
    else if (name == "--min-size") {
      int64_t bytes = 0;
      if (!parseByteCount(*value, bytes)) fail("--min-size wants a whole number of bytes, not '" + *value + "'");
      o.minSize = bytes;
    } else if (name == "--ignore-ext") {
      // Repeats add up; an empty list alone means no ignored extension.
      if (!o.ignoreFileTypeList) o.ignoreFileTypeList.emplace();
      for (auto& e : parseExtensionList(*value)) o.ignoreFileTypeList->push_back(std::move(e));
    } else if (name == "--ignore-folder") {
      // Creating the list even for an empty value is what lets "--ignore-folder=" alone override
      // the stored folders with none. Further values are added to the same list.
      if (!o.ignoreFolderList) o.ignoreFolderList.emplace();
      // Stored entries are full paths compared as texts, so a relative one is
      // taken from the current folder, as the scanned paths are.
      if (!value->empty()) o.ignoreFolderList->push_back(platform::absoluteNormalPath(*value));
    } else if (name == "--config") {
      if (value->empty()) fail("--config needs a file name");
      o.configFile = *value;
    } else if (name == "--keep") {
      if (*value == "newest") o.keep = KeepRule::Newest;
      else if (*value == "oldest") o.keep = KeepRule::Oldest;
      else fail("--keep wants newest or oldest, not '" + *value + "'");
    } else if (name == "--keep-in") {
      if (value->empty()) fail("--keep-in needs a folder");
      else o.keepIn.push_back(platform::absoluteNormalPath(*value));
    } else if (name == "--keep-by") {
      // dateBasisNamed() decides which words are valid; an empty result is the error, so keepBy is
      // set whenever parsing succeeds with this option.
      o.keepBy = review::dateBasisNamed(*value);
      if (!o.keepBy) fail("--keep-by wants created or modified, not '" + *value + "'");
    } else if (name == "--remove") {
      o.remove = methodNamed(*value);
      if (!o.remove) fail("--remove wants trash, delete, alias, symlink, hardlink or clone, not '" + *value + "'");
    } else {
      fail("unknown option '" + name + "'");
    }
  }

  // Help and version need no path and skip the checks on combinations, but an error found in the
  // loop still comes back with them.
  if (!result.error.empty() || o.help || o.version) return result;
  if (o.list && !o.undo) fail("--list goes with --undo");
  else if (o.undo && (!o.paths.empty() || o.remove || o.keep || o.dryRun || o.json))
    fail("--undo takes no PATH, --keep, --remove, --dry-run or --json");
  // Undo works without a path, so it has to return before the check that demands one.
  if (o.undo || !result.error.empty()) return result;
  // Removal needs a rule that picks the copies to stay. --keep-in alone is enough, but --keep-by
  // alone is not, as it only names the date that --keep compares.
  if (o.paths.empty()) fail("no PATH to scan");
  else if (o.remove && !o.keep && o.keepIn.empty())
    fail("--remove needs --keep=newest, --keep=oldest or --keep-in=FOLDER to choose the copies that stay");
  return result;
}

// Also forms the top of helpText(), so the synopsis is kept in one place. It is plain text, not
// built from the parser: a new option must be added here, in helpText() and in parseArguments(),
// and in kValueOptions when it takes a value.
std::string usageText() {
  return "usage: twinsweep-scan [--json] [--min-size=BYTES] [--subdirs|--no-subdirs] [--hidden|--no-hidden]\n"
         "                      [--packages|--no-packages] [--ignore-ext=LIST] [--ignore-folder=PATH]...\n"
         "                      [--photos] [--keep=newest|oldest] [--keep-by=created|modified]\n"
         "                      [--keep-in=FOLDER]... [--include-shared]\n"
         "                      [--remove=trash|delete|alias|symlink|hardlink|clone]\n"
         "                      [--dry-run] [--config=FILE] [--no-cache] [--cache-stats] [--verbose] PATH...\n"
         "       twinsweep-scan --undo [--list]\n";
}

// Describes behaviour that is set elsewhere, such as exit statuses, the JSON members and the
// journal's path, so a change to any of these has to be repeated here by hand.
std::string helpText() {
  return usageText() +
         "\n"
         "Finds duplicate files, and folders whose whole contents are duplicated, below\n"
         "each PATH, and optionally removes the extra copies.\n"
         "\n"
         "Scan options (each overrides the stored Twinsweep preference for this run only;\n"
         "nothing is written back):\n"
         "  --min-size=BYTES       smallest size (allocated on disk) a file must have\n"
         "  --subdirs, --no-subdirs\n"
         "                         descend into folders, or compare only the listed items\n"
         "  --hidden, --no-hidden  include or leave out hidden items (a leading \".\" or a\n"
         "                         line in the folder's \".hidden\" file); files whose\n"
         "                         names start with \".\" are always skipped\n"
         "  --packages, --no-packages\n"
         "                         compare application bundles and packages as units\n"
         "  --ignore-ext=LIST      comma-separated extensions not to compare, e.g. tmp,log;\n"
         "                         may repeat; an empty LIST ignores none\n"
         "  --ignore-folder=PATH   folder not to scan; may repeat; --ignore-folder= alone\n"
         "                         ignores none\n"
         "  --photos               scan each PATH as a photo library: only image and\n"
         "                         audio-visual files are compared\n"
         "  --config=FILE          read the preferences from FILE instead of the user's\n"
         "                         settings; FILE is only read, a missing one means the\n"
         "                         defaults, and anything but a regular file is refused\n"
         "  --no-cache             read every file again: neither use nor fill the content\n"
         "                         cache (~/.cache/Twinsweep, safe to delete), which keeps\n"
         "                         hashes of files whose size, times and inode are unchanged\n"
         "\n"
         "Removal (nothing on disk changes without --remove):\n"
         "  --keep=newest|oldest   select every copy of each group except the newest, or\n"
         "                         except the oldest (the original)\n"
         "  --keep-by=created|modified\n"
         "                         the date newest and oldest go by (default: the stored\n"
         "                         preference, else created); copies without a creation\n"
         "                         time order their group by modification time\n"
         "  --keep-in=FOLDER       in each group with a copy inside FOLDER, keep the copies\n"
         "                         there and select the others; may repeat, the first\n"
         "                         FOLDER holding a copy wins; other groups follow --keep\n"
         "                         or stay unselected\n"
         "  --include-shared       also select copies that share their storage with the\n"
         "                         copy that stays (clones on btrfs or XFS, which free\n"
         "                         nothing when removed); left out by default\n"
         "  --remove=METHOD        handle the selected copies: trash (to the desktop Trash),\n"
         "                         delete (for good), alias (a .Alise link file), symlink or\n"
         "                         hardlink (replaced by a link to the copy that stays), or\n"
         "                         clone (on btrfs, XFS with reflink or bcachefs: made to\n"
         "                         share the storage of the copy that stays, keeping its\n"
         "                         name, permissions and times; the kernel compares both).\n"
         "                         Links made on removable disks name their targets\n"
         "                         relative to themselves.\n"
         "                         Each copy is checked to be unchanged since the scan, and\n"
         "                         compared byte for byte before it is deleted or replaced.\n"
         "  -n, --dry-run          print what would be done and change nothing\n"
         "\n"
         "Undo (every removal run, here or in the Twinsweep window, is written to the\n"
         "journal $XDG_STATE_HOME/Twinsweep/removals.jsonl, by default under\n"
         "~/.local/state):\n"
         "  --undo                 put back the last run not yet undone: trashed items\n"
         "                         return to their paths (never over an existing item),\n"
         "                         copies replaced by links or aliases get the kept copy's\n"
         "                         bytes again while it is unchanged since the run;\n"
         "                         permanent deletes cannot be undone, and clones have\n"
         "                         nothing to put back. Exit status 0 when everything was\n"
         "                         restored, 1 otherwise.\n"
         "  --undo --list          show the journal's runs, newest first, and what each\n"
         "                         can still undo\n"
         "\n"
         "Output:\n"
         "  --json                 one JSON document instead of text:\n"
         "                         {\"groups\": [{\"kind\": 20, \"size\": 12345, \"original\": \"/a\",\n"
         "                         \"copies\": [\"/a\", \"/b\"]}], \"totalCount\": N,\n"
         "                         \"totalDuplicateCount\": N, \"wastedSpaceDuplicates\": N},\n"
         "                         with \"selected\", \"removed\", \"kept\" and \"failed\" when\n"
         "                         removing. Kinds: 20 folder, 30 archive, 40 text, 50 photo,\n"
         "                         60 media, 70 other, null when unknown. Copies are oldest\n"
         "                         first; sizes are bytes.\n"
         "                         Paths are bytes: a byte that is not part of valid UTF-8\n"
         "                         is written as the escape \\udcXX (XX its hex value), the\n"
         "                         surrogateescape convention; Python gets the exact bytes\n"
         "                         back with path.encode('utf-8', 'surrogateescape').\n"
         "                         The desktop program opens such a document with\n"
         "                         File > Open Results… and exports its own in this form.\n"
         "  --cache-stats          add the content cache's hits and misses (files found in\n"
         "                         it and not) to the output, and whether the result of\n"
         "                         the last scan of the same unchanged tree, with the same\n"
         "                         settings, was used again: \"cache\": {\"hits\": N,\n"
         "                         \"misses\": N, \"resultReused\": B} in JSON\n"
         "  -v, --verbose          also print the engine's diagnostic log on stderr\n"
         "  -h, --help             this text\n"
         "      --version          the version\n"
         "\n"
         "In the text output, control characters, backslashes and bytes that are not\n"
         "valid UTF-8 in names are shown as \\xHH (a backslash as \\\\).\n"
         "Progress is shown on stderr when it is a terminal (not with --verbose);\n"
         "Ctrl-C stops the scan.\n"
         "A PATH that does not exist is reported and skipped.\n"
         "\n"
         "Exit status: 0 success, 1 a copy could not be removed (or the result not\n"
         "written; with --undo: a copy not restored, or nothing to undo), 2 usage\n"
         "error, 130 interrupted.\n";
}

}  // namespace cli
