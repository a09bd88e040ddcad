#pragma once
// File ▸ Export Results… and File ▸ Open Results…: the results screen's
// groups and selection to a JSON or CSV file, and a JSON file (also one of
// twinsweep-scan --json) back into the results screen.
#include <QString>
#include <string>

class AppDelegate;
class QWidget;

namespace results_file {

enum class Format { Json, Csv };

// Writes the current results; false with a reason when the file could not be written.
bool exportTo(AppDelegate& app, const std::string& path, Format format, QString* error = nullptr);
// Loads a results file into the results screen, telling the user what was
// dropped or why the file was refused. True when results are shown.
bool openFrom(AppDelegate& app, const std::string& path);

// The same through file dialogs over the main window.
void chooseAndExport(AppDelegate& app);
void chooseAndOpen(AppDelegate& app);

// The notice after a load that left items out; empty when nothing was dropped.
QString droppedNotice(size_t droppedCopies, size_t droppedGroups);

}  // namespace results_file
