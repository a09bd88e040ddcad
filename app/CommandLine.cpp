/*
 * Reads the program's arguments by hand and with QCommandLineParser, each for a different purpose.
 * answerWithoutWindow looks for a help or version request and creates a QCoreApplication just for
 * that answer; without such a request it returns with nothing created. folderArguments turns the
 * remaining words into absolute folder paths and reports what it leaves out. openFolders passes
 * such a list to the folder screen, and toBus and fromBus convert it to and from byte arrays
 * without touching the bytes.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Translations.h"
#include "app/mainView.h"
#include "platform/FileFacts.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "Version.h"

namespace commandline {
namespace {

// The positional argument is declared for the help text alone; the folders themselves are read by
// folderArguments.
void describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      QCoreApplication::translate("commandline", "Finds duplicate files and folders and removes the extra copies."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QCoreApplication::translate("commandline", "folders"),
                               QCoreApplication::translate("commandline", "Folders to add to the list of folders to scan."),
                               QCoreApplication::translate("commandline", "[folder...]"));
}

// A lone "-" is not an option and is treated as a path, as is an empty argument.
bool isOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

}  // namespace

// A returned nullopt means the start should go on as usual. showVersion and showHelp end the
// process themselves, so control does not come back from them.
std::optional<int> answerWithoutWindow(int argc, char** argv) {
  bool wanted = false;
  // The search stops at "--": in "-- --help" the second word names a folder.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    for (const char* o : {"-h", "--help", "--help-all", "-v", "--version"})
      wanted = wanted || std::strcmp(argv[i], o) == 0;
  }
  if (!wanted) return std::nullopt;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("twinsweep");
  QCoreApplication::setApplicationVersion(TWINSWEEP_VERSION);
  // Installed before describe, which translates its texts at the moment it is called.
  translations::install(app);
  QCommandLineParser parser;
  describe(parser);
  // Options of the window system are only known to QApplication: let them by.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  // parse is used rather than process, which would end the program on an unknown option. With
  // "--help" beside an option this parser does not know, parse fails but help is still set, so the
  // answer is printed.
  if (!parser.parse(app.arguments())) {
    if (!parser.isSet("help") && !parser.isSet("version")) return std::nullopt;
  }
  // Version wins when both are asked for.
  if (parser.isSet("version")) parser.showVersion();
  parser.showHelp(0);
}

std::vector<std::string> folderArguments(int argc, char** argv) {
  std::vector<std::string> folders;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    // The first "--" is dropped and ends the options. With "-x docs -- -old", -x is reported as an
    // option, while docs and -old are both checked as folders.
    if (!optionsEnded && std::strcmp(argv[i], "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && isOption(argv[i])) {
      const QString message = QCoreApplication::translate("commandline", "twinsweep: unknown option, left out: %1\n")
                                  .arg(QString::fromLocal8Bit(argv[i]));
      std::fputs(message.toLocal8Bit().constData(), stderr);
      continue;
    }
    const std::string path = platform::absoluteNormalPath(argv[i]);
    const auto facts = platform::lstatFacts(path);
    // A path that cannot be looked up has no facts and is reported in the same way as a plain
    // file.
    if (facts && facts->isFolderLike()) {
      folders.push_back(path);
    } else {
      const QString message = QCoreApplication::translate("commandline", "twinsweep: not a folder, left out: %1\n")
                                  .arg(QString::fromStdString(platform::displayText(argv[i])));
      std::fputs(message.toLocal8Bit().constData(), stderr);
    }
  }
  return folders;
}

void openFolders(AppDelegate& delegate, const std::vector<std::string>& folders) {
  if (folders.empty()) return;
  // Screen 0 is the one with the folder list. The null check covers a call made before the view
  // exists.
  if (delegate.typewindow != 0 || delegate.isScanRunning() || !delegate.mainViewObj()) {
    platform::logLine("folders from the command line left out: the folder list is not on screen");
    return;
  }
  delegate.mainViewObj()->checkAndReloadTableView(folders);
}

QList<QByteArray> toBus(const std::vector<std::string>& folders) {
  QList<QByteArray> out;
  // The length is passed explicitly, so the bytes are taken as they are, with no text conversion.
  for (const std::string& f : folders) out.append(QByteArray(f.data(), static_cast<qsizetype>(f.size())));
  return out;
}

std::vector<std::string> fromBus(const QList<QByteArray>& folders) {
  std::vector<std::string> out;
  for (const QByteArray& f : folders) out.emplace_back(f.constData(), static_cast<size_t>(f.size()));
  return out;
}

}  // namespace commandline
