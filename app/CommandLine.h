#pragma once
// The program's command line: --help and --version, answered without a
// display, and the folders to add to the folder list.
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class AppDelegate;

namespace commandline {

// When the arguments ask only for --help or --version (or are wrong), prints
// the answer and returns the exit status; no window system is needed.
std::optional<int> answerWithoutWindow(int argc, char** argv);

// The folder arguments, absolute, as the bytes the shell passed: a running
// copy reached over the bus has its own current folder. Arguments that are
// not folders are reported on stderr and left out.
std::vector<std::string> folderArguments(int argc, char** argv);

// Adds the folders to the folder list when it is on screen and no scan runs;
// otherwise they are left out, as a drop there would be.
void openFolders(AppDelegate& delegate, const std::vector<std::string>& folders);

// Bytes on the bus: names need not be UTF-8.
QList<QByteArray> toBus(const std::vector<std::string>& folders);
std::vector<std::string> fromBus(const QList<QByteArray>& folders);

}  // namespace commandline
