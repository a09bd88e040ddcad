/*
 * Writes the current results to a JSON or CSV file and brings saved JSON results back on screen.
 * chooseAndExport and chooseAndOpen set up a file panel and return at once; the panel's signal
 * later calls exportTo or openFrom with the chosen path. Both work directly on the ScanState of
 * the AppDelegate. openFrom replaces that state only after the file has been read and at least one
 * group is left. Messages open as window-modal boxes that do not block the caller.
 */
#include "app/ResultsFileActions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

#include "app/AppDelegate.h"
#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"
#include "review/ResultsFile.h"

namespace results_file {
namespace {

// Free functions have no QObject::tr; this one supplies the translation context for the whole
// namespace.
QString tr(const char* text) { return QCoreApplication::translate("results_file", text); }

// Gives the bytes the file system uses for the name; decodeName in exportTo is the way back.
std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// open returns at once, so the box lives on the heap and deletes itself when closed. The object
// name identifies the box.
void message(AppDelegate& app, QMessageBox::Icon icon, const QString& title, const QString& text, const QString& detail,
             const char* name) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, app.window());
  box->setObjectName(QString::fromLatin1(name));
  box->setInformativeText(detail);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

}  // namespace

// A count of zero adds no sentence, and two zeros give an empty string, which openFrom takes as
// nothing to report. One copy and two groups give a singular and a plural sentence joined by a
// space.
QString droppedNotice(size_t droppedCopies, size_t droppedGroups) {
  QStringList lines;
  if (droppedCopies == 1) lines << tr("1 copy is gone or has changed since the results were saved.");
  else if (droppedCopies > 1) lines << tr("%1 copies are gone or have changed since the results were saved.").arg(droppedCopies);
  if (droppedGroups == 1) lines << tr("1 group was left out: fewer than two of its copies are still in place.");
  else if (droppedGroups > 1)
    lines << tr("%1 groups were left out: fewer than two of their copies are still in place.").arg(droppedGroups);
  return lines.join(QLatin1Char(' '));
}

bool exportTo(AppDelegate& app, const std::string& path, Format format, QString* error) {
  // QSaveFile writes to a temporary file and replaces the target at commit. On each failing path
  // an existing file of that name keeps its old content.
  QSaveFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  const engine::ScanState& s = app.scanState();
  // The sink has no way to return a failure, so a short write is remembered here and checked at
  // the end.
  bool writeFailed = false;
  const review::TextSink sink = [&](std::string_view text) {
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) writeFailed = true;
  };
  if (format == Format::Json) {
    // The three calls write consecutive parts of one JSON document, so their order matters.
    review::writeResultsHead(s.duplicateMainArray,
                             {s.counters.totalCount.load(), s.counters.totalDuplicateCount.load(),
                              s.counters.wastedSpaceDuplicates.load()},
                             sink);
    review::writeSelected(s.duplicateSelectedArray, sink);
    review::writeResultsEnd(sink);
  } else {
    review::writeResultsCsv(s.duplicateMainArray, s.duplicateSelectedArray, sink);
  }
  // After a failed write commit is not even tried, and the unfinished file is dropped with the
  // QSaveFile object.
  if (writeFailed || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool openFrom(AppDelegate& app, const std::string& path) {
  // Everything below replaces the scan state, which a running scan is still using.
  if (app.isScanRunning()) return false;
  std::string error;
  const auto doc = review::readResultsFile(path, error);
  if (!doc) {
    message(app, QMessageBox::Warning, tr("Open Results"),
            tr("“%1” is not a results file Twinsweep can open.").arg(platform::ui::displayPath(path)),
            QString::fromStdString(error), "openResultsError");
    return false;
  }
  review::LoadedResults loaded = review::loadResults(*doc);
  // With no group left the function stops here, and the results now on screen stay as they are.
  if (loaded.groups.empty()) {
    message(app, QMessageBox::Information, tr("Open Results"),
            tr("None of the duplicates in “%1” are still in place.").arg(platform::ui::displayPath(path)),
            droppedNotice(loaded.droppedCopies, loaded.droppedGroups), "openResultsNotice");
    return false;
  }
  engine::ScanState& s = app.scanState();
  // Nothing below returns false, so the old results can go. The view state is reset first, then
  // the counters and arrays are filled, and only then is the list rebuilt from them.
  app.resetViewState();
  s.counters.reset();
  s.counters.totalCount.store(loaded.totals.totalCount);
  s.counters.totalDuplicateCount.store(loaded.totals.totalDuplicateCount);
  s.counters.wastedSpaceDuplicates.store(loaded.totals.wastedSpaceDuplicates);
  s.duplicateMainArray = std::move(loaded.groups);
  s.duplicateDisplayArray.clear();
  s.duplicateSelectedArray = std::move(loaded.selected);
  app.resultList().getDiplayListAndReloadMainList();
  app.makeWindowFor(2);
  // State 6 enables Move to Trash, which needs a saved selection; without one the toolbar is in
  // state 5.
  app.makeToolbarItem(s.duplicateSelectedArray.empty() ? 5 : 6);
  // The groups and the selection have been moved out of loaded by now, but the two counts are
  // still valid.
  const QString notice = droppedNotice(loaded.droppedCopies, loaded.droppedGroups);
  if (!notice.isEmpty())
    message(app, QMessageBox::Information, tr("Open Results"), tr("Some saved duplicates were left out."), notice,
            "openResultsNotice");
  return true;
}

void chooseAndExport(AppDelegate& app) {
  auto* panel = new QFileDialog(app.window(), tr("Export Results"));
  panel->setObjectName(QStringLiteral("exportResultsPanel"));
  // The panel frees itself on closing, so the pointer must not be kept beyond that.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  const QString json = tr("JSON results (*.json)"), csv = tr("Comma-separated values (*.csv)");
  panel->setNameFilters({json, csv});
  panel->setDefaultSuffix(QStringLiteral("json"));
  panel->setDirectory(QFile::decodeName(platform::homeFolder().c_str()));
  panel->selectFile(QStringLiteral("Twinsweep results.json"));
  // Keeps the suffix in step with the filter: "list" typed under the CSV filter becomes
  // "list.csv".
  QObject::connect(panel, &QFileDialog::filterSelected, panel, [panel, csv](const QString& f) {
    panel->setDefaultSuffix(f == csv ? QStringLiteral("csv") : QStringLiteral("json"));
  });
  QObject::connect(panel, &QFileDialog::fileSelected, &app, [&app, panel, csv](const QString& file) {
    // Either sign is enough for CSV: "list.CSV" typed under the JSON filter is still written as
    // CSV.
    const Format format = file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) || panel->selectedNameFilter() == csv
                              ? Format::Csv
                              : Format::Json;
    QString error;
    if (!exportTo(app, encoded(file), format, &error))
      message(app, QMessageBox::Warning, tr("Export Results"), tr("The results could not be written."), error,
              "exportResultsError");
  });
  panel->setWindowModality(Qt::WindowModal);
  panel->open();
}

void chooseAndOpen(AppDelegate& app) {
  auto* panel = new QFileDialog(app.window(), tr("Open Results"));
  panel->setObjectName(QStringLiteral("openResultsPanel"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setDirectory(QFile::decodeName(platform::homeFolder().c_str()));
  // The second filter lets the user pick a saved file with another suffix; whether it holds
  // results is decided in openFrom.
  panel->setNameFilters({tr("JSON results (*.json)"), tr("All files (*)")});
  // The result is not needed here, as openFrom shows its own messages about the file.
  QObject::connect(panel, &QFileDialog::fileSelected, &app, [&app](const QString& file) { openFrom(app, encoded(file)); });
  panel->setWindowModality(Qt::WindowModal);
  panel->open();
}

}  // namespace results_file
